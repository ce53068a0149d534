// Prints the clock and every tick's time: "start T", then for each tick
// "tick TIME CLOCK"; F starts 60 frames a second, S a 16 ms timer, any other
// key a 10 ms timer, Escape ends it.
#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(8, 8);
    std::printf("start %lld\n", gin.time());
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type == ev_key && ev.keycode > 0) {
            if (ev.keycode == 'f') gin.fps(60);
            else if (ev.keycode == 's') gin.timer(16);
            else gin.timer(10);
        }
        if (ev.type == ev_timer) std::printf("tick %d %lld\n", ev.time, gin.time());
    }
    return 0;
}
