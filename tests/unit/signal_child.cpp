// The programs the signal tests stop: one that never reads its events (an
// endless drawing loop), one whose loop reads on after the close and spins,
// one that ends when its stream ends, one that does too but is slower
// than its timer, so that 64 ticks wait before the close, and one that saves
// a 48 MB picture (4096 x 4096) over the file named, ending with status 3
// if it could. Each says "ready" on its standard output once its loop (or
// its save) is about to begin.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "";
    gout.open(40, 30);
    gin.timer(10);
    event ev;
    if (!std::strcmp(kind, "save") && argc > 2) {
        canvas big(4096, 4096);
        big << color(0, 128, 255) << move_to(0, 0) << box(4095, 4095);
        std::printf("ready\n");
        std::fflush(stdout);
        return big.save(argv[2]) ? 3 : 4;
    }
    const bool slow = !std::strcmp(kind, "slow");
    for (int i = 0; slow && i < 80; ++i) {
        gin >> ev;
        SDL_Delay(30);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (!std::strcmp(kind, "never-reads")) {
        for (int i = 0;; ++i) gout << color(i, 0, 0) << move_to(i % 40, 0) << dot << refresh;
    } else if (!std::strcmp(kind, "reads-on")) {
        for (;;) {
            gin >> ev;
            if (ev.keycode == key_escape) break;
        }
    } else {
        while (gin >> ev)
            if (slow) SDL_Delay(30);
    }
    return 0;
}
