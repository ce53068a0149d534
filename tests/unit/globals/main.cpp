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

// A canvas on a surface that must be locked (only a test can hand the
// library one), in an object built before everything and so destroyed after
// the library's end: drawn on and assigned then, it reaches SDL no more
// (its lock, given back after SDL_Quit, was a SIGSEGV).
struct locked_canvas : canvas {
    void take(SDL_Surface* s) { attach(reinterpret_cast<detail::native_surface*>(s), true); }
};
struct past_the_end {
    locked_canvas c;
    ~past_the_end() {
        if (SDL_WasInit(0) != 0) std::_Exit(32);
        canvas& k = c;
        k << color(1, 2, 3) << box(2, 2) << dot << stamp(k, 1, 1);
        k = gout;  // the surface goes: it was unlocked here, after SDL_Quit
        if (k.width() != 0) std::_Exit(33);
    }
} kept __attribute__((init_priority(101)));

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
    SDL_Surface* must_lock = SDL_CreateRGBSurface(0, 8, 8, 32, 0, 0, 0, 0);
    if (!must_lock) return 16;
    must_lock->flags |= SDL_ASYNCBLIT;  // SDL_MUSTLOCK then holds
    kept.c.take(must_lock);
    canvas& k = kept.c;
    k << move_to(3, 3) << skorn::dot;
    if (k.width() != 8 || k.pixel(3, 3) != 0xFFFFFF) return 17;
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
