// name - a name-entry screen: type your name, Backspace deletes (hold it and
// it goes on deleting), Enter confirms.
//
// typed(ev) is the letter a key press typed, as text: "a", "Ő", "ž", and ""
// for keys that type none (Shift, the arrows, Enter, Backspace). Add it to a
// string and text() draws the letters as typed. With gin.key_repeat(true) a
// key held down comes again and again, as in an editor: after 500 ms, then
// every 33 ms, until you let it go.
//
// Try: type accented letters (á, ő, ű, š, ž), hold Backspace, press Enter.
// Escape ends.
#include <string>

#include "graphics.hpp"

using namespace skorn;

const int most_letters = 20;

// A letter outside ASCII takes two or three bytes in a string (UTF-8): the
// bytes that go on a letter look like 10xxxxxx. Counting the others counts
// the letters.
int letters(const string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Takes the last letter off: the bytes that go on it, then its first.
void drop_last(string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}

void show(const string& name, bool done) {
    gout << color(25, 30, 45) << move_to(0, 0) << box(399, 149);
    gout << color(255, 210, 80) << move_to(20, 32) << text(done ? "Welcome," : "What is your name?");
    gout << color(60, 70, 100) << move_to(20, 50) << box(360, 30);   // the field
    gout << color(255, 255, 255) << move_to(28, 71) << text(done ? name + "!" : name + "_");
    gout << color(150, 170, 200) << move_to(20, 124)
         << text(done ? "Escape ends." : "Enter confirms. Backspace deletes.");
    gout << refresh;
}

int main() {
    gout.open(400, 150);
    gin.key_repeat(true);            // a held key comes again and again

    string name;
    bool done = false;
    show(name, done);
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (done || ev.type != ev_key) continue;
        const string before = name;
        if (ev.keycode == key_backspace) {
            drop_last(name);
        } else if (ev.keycode == key_enter) {
            done = !name.empty();
        } else if (letters(name) < most_letters) {
            name += typed(ev);       // "" for keys that type nothing
        }
        if (name != before || done) show(name, done);
    }
    return 0;
}
