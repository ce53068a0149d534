// The programs the signal tests stop: one that never reads its events (an
// endless drawing loop), one whose loop reads on after the close and spins,
// and one that ends when its stream ends. Each says "ready" on its standard
// output once its loop runs.
#include <cstdio>
#include <cstring>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "";
    gout.open(40, 30);
    gin.timer(10);
    std::printf("ready\n");
    std::fflush(stdout);
    event ev;
    if (!std::strcmp(kind, "never-reads")) {
        for (int i = 0;; ++i) gout << color(i, 0, 0) << move_to(i % 40, 0) << dot << refresh;
    } else if (!std::strcmp(kind, "reads-on")) {
        for (;;) {
            gin >> ev;
            if (ev.keycode == key_escape) break;
        }
    } else {
        while (gin >> ev) {
        }
    }
    return 0;
}
