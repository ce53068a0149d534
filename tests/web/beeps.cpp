// beeps - a page that plays a tone (1000 Hz, 200 ms) before any key and then
// at each key pressed, and prints what play said: "before 0" (a page may not
// sound before its first key or click), then "play 1" for each key. Escape
// ends it.
#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(64, 48);
    sound beep;
    if (!beep.tone(1000, 200)) return 1;
    std::printf("before %d\n", beep.play() ? 1 : 0);
    std::fflush(stdout);
    event ev;
    while (gin >> ev) {
        if (ev.keycode == key_escape) return 0;
        if (ev.type == ev_key && ev.keycode > 0) {
            std::printf("play %d\n", beep.play() ? 1 : 0);
            std::fflush(stdout);
        }
    }
}
