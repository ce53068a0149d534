// A learner's globals, in a file that is linked (and so initialised) before
// the library's own: the library must already be started when they are built
// and still running when they are destroyed after main.
#include <SDL.h>

#include <cstdlib>

#include "graphics.hpp"

using namespace skorn;

namespace {

// What main checks; 0 where all went well.
int failures = 0;

void expect(bool ok, int code) {
    if (!ok && failures == 0) failures = code;
}

// Opens the window, draws and starts the timer before main.
struct window_setup {
    window_setup() {
        expect(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_TIMER) == (SDL_INIT_VIDEO | SDL_INIT_TIMER), 10);
        expect(gout.open(64, 48), 11);
        SDL_ShowCursor(SDL_DISABLE);
        gout << color(255, 0, 0) << move_to(1, 1) << dot << refresh;
        gin.timer(100);
    }
} setup;

}  // namespace

canvas sprite(8, 8);  // a global canvas, made before main

int early_failures() { return failures; }

namespace {

// Uses gout and gin after main; a failure ends the process with status 20.
struct farewell {
    ~farewell() {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) std::_Exit(20);
        gout << color(0, 255, 0) << move_to(2, 2) << dot << stamp(sprite, 0, 0) << refresh;
        if (gout.width() != 64 || sprite.width() != 8) std::_Exit(21);
        gin.timer(0);
        canvas late(4, 4);
        late << stamp(gout, 0, 0);
        if (late.width() != 4) std::_Exit(22);
    }
} bye;

}  // namespace
