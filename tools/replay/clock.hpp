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
class Clock {
public:
    Uint32 load() const { return static_cast<Uint32>(ms_.load()); }
    operator std::uint64_t() const { return ms_.load(); }
    Clock& operator=(std::uint64_t ms) {
        if (ms > UINT32_MAX) clock_overflow();
        ms_ = ms;
        return *this;
    }
    Clock& operator+=(std::uint64_t ms) { return *this = ms_.load() + ms; }

private:
    std::atomic<std::uint64_t> ms_{0};
};

struct Timer {
    int id = 0;
    bool active = false;
    Uint32 interval = 0;
    std::uint64_t due = 0;
    SDL_NewTimerCallback callback = nullptr;
    SDL_TimerCallback old_callback = nullptr;  // SDL_SetTimer's kind
    void* param = nullptr;
};

constexpr Uint32 kDefaultPeriod = 10;  // a tick before any timer ever ran

struct timing_state {
    Clock now;
    std::vector<std::unique_ptr<Timer>> timers;
    Timer* legacy_timer = nullptr;
    Uint32 last_period = kDefaultPeriod;
};

timing_state& timing();

// The active timer due first; ties go to the timer added first.
Timer* next_timer();
Timer* add_timer(Uint32 interval);
void remove_timer(Timer* t, const char* why);
// Moves the clock to the timer's time and calls it.
void fire(Timer* t);

}  // namespace replay
