// A program slower than its timer, for the pointer-flood tests: a 10 ms
// timer and frames that take 30 ms. It says "ready" once it has drawn its
// first frame and "frame" after each later one, "escape" when Escape comes
// (and ends), "closed" when its stream ends; both end with status 0.
#include <SDL.h>

#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(200, 150);
    gin.timer(10);
    event ev;
    for (int frame = 0; gin >> ev; ++frame) {
        if (ev.type == ev_key && ev.keycode == key_escape) {
            std::printf("escape\n");
            return 0;
        }
        if (ev.type != ev_timer) continue;
        gout << color(0, 0, 0) << move_to(0, 0) << box(199, 149) << color(255, frame % 256, 0)
             << move_to(frame % 200, 75) << box(10, 10) << refresh;
        std::printf(frame == 0 ? "ready\n" : "frame\n");
        std::fflush(stdout);
        SDL_Delay(30);
    }
    std::printf("closed\n");
    return 0;
}
