// The virtual clock and the program's timers, which fire only when the
// script's player says so, on the calling thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace replay {

// Ends the run: the clock would pass what SDL_GetTicks can count.
[[noreturn]] void clock_overflow();

// SDL_GetTicks counts in 32 bits, so the clock never passes 2^32 - 1 ms: a
// run that would move it further is stopped rather than wrapped.  Times
// computed from it (a timer's next firing, the end of a wait) are 64-bit, so
// one beyond that range stops the run only when the clock would get there.
class virtual_clock {
public:
    Uint32 load() const { return static_cast<Uint32>(ms_.load()); }
    operator std::uint64_t() const { return ms_.load(); }
    virtual_clock& operator=(std::uint64_t ms) {
        if (ms > UINT32_MAX) clock_overflow();
        ms_ = ms;
        return *this;
    }
    virtual_clock& operator+=(std::uint64_t ms) { return *this = ms_.load() + ms; }

private:
    std::atomic<std::uint64_t> ms_{0};
};

struct program_timer {
    int id = 0;
    bool active = false;
    Uint32 interval = 0;
    std::uint64_t due = 0;
    SDL_NewTimerCallback callback = nullptr;
    SDL_TimerCallback old_callback = nullptr;  // SDL_SetTimer's kind
    void* param = nullptr;
};

constexpr Uint32 default_period = 10;  // a tick before any timer ever ran

struct timing_state {
    virtual_clock now;
    std::vector<std::unique_ptr<program_timer>> timers;
    program_timer* legacy_timer = nullptr;
    Uint32 last_period = default_period;
};

timing_state& timing();

// The active timer due first; ties go to the timer added first.
program_timer* next_timer();
program_timer* add_timer(Uint32 interval);
void remove_timer(program_timer* t, const char* why);
// Moves the clock to the timer's time and calls it.
void fire(program_timer* t);

}  // namespace replay
