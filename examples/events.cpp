// events - the second lesson: what `gin >> ev` gives you. Every event that
// arrives is shown as a row of the window, newest on top, with all six fields
// of the event record, so you can see which fields each kind of event fills.
//
// Try: press letters and arrow keys (a release comes back negative: -65536
// is the release of the Up arrow), move the mouse, click and use the wheel
// (a button's release is negative too). A timer ticks once a second; `time`
// is the milliseconds since the program started. Escape ends it.
#include <string>
#include <vector>

#include "graphics.hpp"

using namespace skorn;

const int rows_shown = 12;

// The number n right-aligned in a column of `width` characters.
string column(int n, int width) {
    string s = std::to_string(n);
    while (static_cast<int>(s.size()) < width) s = " " + s;
    return s;
}

// One row of the table: what kind of event it is, then every field.
string describe(const event& ev) {
    string kind = ev.type == ev_key ? "key" : ev.type == ev_mouse ? "mouse" : "timer";
    while (kind.size() < 6) kind += " ";
    string row = kind + column(ev.keycode, 8) + column(ev.pos_x, 7) + column(ev.pos_y, 7) +
                 column(ev.button, 8) + column(ev.time, 8);
    if (ev.keycode > 32 && ev.keycode < 127) row += "  '" + string(1, static_cast<char>(ev.keycode)) + "'";
    return row;
}

// Clears the window and writes the title, the column names and the rows.
void show(const std::vector<string>& rows) {
    gout << color(20, 30, 50) << move_to(0, 0) << box(479, 299);
    gout << color(255, 210, 80) << move_to(10, 22) << text("Each event as it comes. Escape ends.");
    gout << color(150, 170, 200) << move_to(10, 50) << text("type   keycode  pos_x  pos_y  button    time");
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (i == 0)
            gout << color(255, 255, 255);   // the newest row in white,
        else
            gout << color(140, 140, 140);   // the older ones in grey
        gout << move_to(10, 72 + 18 * i) << text(rows[i]);
    }
    gout << refresh;
}

int main() {
    gout.open(480, 300);
    gin.timer(1000);                        // a timer event every 1000 ms

    std::vector<string> rows;
    show(rows);
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        rows.insert(rows.begin(), describe(ev));   // newest first
        if (static_cast<int>(rows.size()) > rows_shown) rows.pop_back();
        show(rows);
    }
    return 0;
}
