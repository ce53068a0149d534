// Keeps the virtual clock and the program's timers: adding, removing and
// firing them as SDL would, with no real timer thread behind them.

#include "clock.hpp"

#include "player.hpp"
#include "session.hpp"

#include <algorithm>

namespace replay {

timing_state& timing() {
    static timing_state* s = new timing_state;  // never freed: in use until the process ends
    return *s;
}

program_timer* next_timer() {
    program_timer* best = nullptr;
    for (auto& t : timing().timers)
        if (t->active && (!best || t->due < best->due)) best = t.get();
    return best;  // ties go to the timer added first
}

program_timer* add_timer(Uint32 interval) {
    timing_state& s = timing();
    auto t = std::make_unique<program_timer>();
    t->id = static_cast<int>(s.timers.size()) + 1;
    t->active = true;
    t->interval = interval;
    // A zero period would fire forever without the clock moving.
    t->due = s.now + std::max<Uint32>(interval, 1);
    s.last_period = std::max<Uint32>(interval, 1);
    s.timers.push_back(std::move(t));
    return s.timers.back().get();
}

void remove_timer(program_timer* t, const char* why) {
    t->active = false;
    if (timing().legacy_timer == t) timing().legacy_timer = nullptr;
    logf("timer remove #%d period=%u%s", t->id, static_cast<unsigned>(t->interval), why);
}

void fire(program_timer* t) {
    timing_state& s = timing();
    if (t->due > s.now) s.now = t->due;
    ++player().reached;
    Uint32 next = t->callback ? t->callback(t->interval, t->param) : t->old_callback(t->interval);
    if (!t->active) return;  // the callback removed its own timer
    if (next == 0) {
        remove_timer(t, " (callback returned 0)");
        return;
    }
    if (next != t->interval) {
        logf("timer #%d period %u -> %u", t->id, static_cast<unsigned>(t->interval),
             static_cast<unsigned>(next));
        t->interval = next;
        s.last_period = next;
    }
    t->due = s.now + next;
}

}  // namespace replay
