// tick_schedule.hpp - when the timer's ticks are due: tick n of a timer
// started at `start` with a period of num/den ms is due at
// start + round(n * num / den) (halves up), so the period is kept exactly on
// average whatever the system's own timers round it to, and each tick's
// time is the millisecond it was due. Plain C++, so that every backend keeps
// the same times and they are tested without SDL or a browser.
// Internal: only the backends and the library's tests include it.
#ifndef SKORN_TICK_SCHEDULE_HPP
#define SKORN_TICK_SCHEDULE_HPP

#include <climits>

#include "backend.hpp"

namespace skorn {
namespace backend {

class tick_schedule {
public:
    // A clock this far past the start (35,000 years) starts the count again
    // from there, so the sums below stay far inside 64 bits.
    static constexpr long long longest_run = 1LL << 50;

    void start(long long now, tick_period p) {
        if (p.num < 1 || p.den < 1) {
            stop();
            return;
        }
        period = p;
        restart(now);
        on = true;
    }
    void stop() { on = false; }
    bool running() const { return on; }

    // When the next tick not yet given is due (running only).
    long long next() const { return next_due; }

    // Hands over every tick due by `now`, oldest first: give(due) for each
    // while it says the tick was taken. One it refuses (the queue's cap) and
    // every other due by now are passed over, so that a program that
    // stopped reading for hours costs one refusal, and the count goes on
    // from the next due after now.
    template <class Give>
    void take_due(long long now, Give give) {
        if (!on) return;
        while (next_due <= now) {
            if (!give(next_due)) {
                pass_over(now);
                return;
            }
            step(n + 1);
        }
    }

private:
    // Milliseconds from the start to tick k, rounded to the nearest.
    long long offset(long long k) const { return (2 * k * period.num + period.den) / (2 * period.den); }

    void restart(long long now) {
        begin = now;
        step(1);
    }

    void step(long long k) {
        if (offset(k) > longest_run) {
            restart(begin + offset(k - 1));
            return;
        }
        n = k;
        next_due = begin > LLONG_MAX - longest_run ? LLONG_MAX : begin + offset(k);
    }

    // Moves on to the first tick due after `now`: the last k with
    // offset(k) <= now - begin is floor((den * (2e + 1) - 1) / (2 num)).
    void pass_over(long long now) {
        const long long e = now - begin;
        if (e >= longest_run) {
            restart(now);
            return;
        }
        step((period.den * (2 * e + 1) - 1) / (2 * period.num) + 1);
    }

    bool on = false;
    tick_period period;
    long long begin = 0;     // the clock when the timer started
    long long n = 1;         // the next tick's number
    long long next_due = 0;  // and when it is due
};

}  // namespace backend
}  // namespace skorn

#endif
