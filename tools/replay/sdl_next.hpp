// Reaching the real SDL functions behind the replaced ones, and telling the
// calls SDL makes itself from the program's.
#pragma once

#include <cstring>

namespace replay {

// The next definition of `name` after this library, or the run ends with
// exit_no_sdl when there is none.
void* next_symbol_or_exit(const char* name);

template <typename F>
F next_symbol(const char* name) {
    void* p = next_symbol_or_exit(name);
    F f;
    static_assert(sizeof f == sizeof p, "function and object pointers differ in size");
    std::memcpy(&f, &p, sizeof f);
    return f;
}

// True when SDL itself made the call: SDL's timer thread sleeps with
// SDL_Delay, SDL_SetEventFilter drains the queue with SDL_PollEvent, and
// SDL_SetVideoMode may flip.  Such calls must reach the real functions rather
// than play the script, move the virtual clock or count as frames.
bool from_sdl(void* caller);

// True when the call comes from any of SDL's libraries (SDL 1.2, or SDL 2
// behind a compatibility layer), whose own clocks and sleeps stay real.
bool from_any_sdl(void* caller);

}  // namespace replay

// The real SDL function `name`, looked up once.
#define REAL(name) \
    ([]() { static auto f = replay::next_symbol<decltype(&name)>(#name); return f; }())

#define PASS_SDL_CALLS(name, ...) \
    if (replay::from_sdl(__builtin_return_address(0))) return REAL(name)(__VA_ARGS__)
