// A program on the library that is slower than its timer: a 10 ms timer and
// frames that take 30 ms (spent in SDL_Delay, so on replay's virtual clock).
// It prints every key and button it gets and the close; Escape ends it with
// status 0, the close with 3.
#include <SDL.h>

#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(32, 24);
    gin.timer(10);
    event ev;
    int ticks = 0, motions = 0;
    while (gin >> ev) {
        if (ev.type == ev_timer) {
            ++ticks;
            SDL_Delay(30);
            continue;
        }
        if (ev.type == ev_mouse && ev.button == 0) {
            ++motions;
            continue;
        }
        std::printf("%s %d at %d,%d\n", ev.type == ev_key ? "key" : "button", ev.type == ev_key ? ev.keycode : ev.button,
                    ev.pos_x, ev.pos_y);
        if (ev.keycode == key_escape) {
            std::printf("%d ticks, %d motions\n", ticks, motions);
            return 0;
        }
    }
    std::printf("closed\n");
    return 3;
}
