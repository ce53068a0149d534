// A program on the library that beeps at its first and third tick (a 20 ms
// tone of 1000 Hz) and prints the time of each beep; it ends at the fifth.
#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(32, 24);
    sound beep;
    beep.tone(1000, 20);
    gin.timer(100);
    event ev;
    int ticks = 0;
    while (gin >> ev && ticks < 5) {
        if (ev.type != ev_timer) continue;
        ++ticks;
        if (ticks == 1 || ticks == 3) std::printf("%lld %d\n", gin.time(), beep.play() ? 1 : 0);
    }
}
