// Prints the clock and every tick's time: "start T", then for each tick
// "tick TIME CLOCK"; a key starts a 10 ms timer, Escape ends it.
#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(8, 8);
    std::printf("start %lld\n", gin.time());
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type == ev_key) gin.timer(10);
        if (ev.type == ev_timer) std::printf("tick %d %lld\n", ev.time, gin.time());
    }
    return 0;
}
