// globals_test: the library is started before a learner's globals are built
// (early.cpp, linked before the library) and shut down after they are gone.
// The exit status tells what went wrong: 0 when all is well.
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "graphics.hpp"

using namespace skorn;

extern canvas sprite;
int early_failures();

namespace {

// Runs after every static object is gone: SDL must have been shut down by
// then, and not before (the globals' destructors check that).
void after_everything() {
    if (SDL_WasInit(0) != 0) std::_Exit(30);
}

__attribute__((constructor(101))) void before_everything() { std::atexit(after_everything); }

}  // namespace

int main() {
    if (const int f = early_failures()) return f;
    if (gout.width() != 64 || gout.height() != 48 || sprite.width() != 8) return 12;
    // The dot drawn before main is on the window.
    SDL_Surface* s = SDL_GetVideoSurface();
    if (!s || SDL_LockSurface(s) != 0) return 14;
    const Uint32 dot = static_cast<const Uint32*>(s->pixels)[s->pitch / 4 + 1];
    SDL_UnlockSurface(s);
    if (dot != 0xFF0000) return 15;
    // A tick of the timer started before main must come; SDL ignores
    // SIGALRM, so the deadline puts it back first.
    signal(SIGALRM, SIG_DFL);
    alarm(10);
    event ev{};
    gin >> ev;
    if (ev.type != ev_timer) return 13;
    std::puts("globals: the window opened and the timer ticked before main");
    return 0;
}
