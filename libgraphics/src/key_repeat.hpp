// key_repeat.hpp - a held key's repeated presses for text entry, made by the
// library from its own clock rather than by SDL or the browser, so that the
// desktop, the page, the memory backend and a replay give the same ones.
// Plain C++ on backend::input, as the queue's rules are. Internal: only
// input.cpp and the library's tests include it.
#ifndef SKORN_KEY_REPEAT_HPP
#define SKORN_KEY_REPEAT_HPP

#include "backend.hpp"
#include "keysyms.hpp"

namespace skorn {
namespace lib {

// The repeats are a function of when the key went down and up (the raw
// events' `at`), never of when the program reads: the last key pressed
// repeats `delay` ms after its press and then every `interval` ms, each
// repeat a copy of its press stamped with the time it fell due, until that
// key's release, the close, or the window losing the keyboard. A reader
// asks for the repeats due before the next raw event it takes, so a late
// program gets every repeat in its place among its other events. Repeats
// never wait in the queue: the tick folding and caps of event_queue.hpp do
// not see them, and a tick folded away leaves the repeats around it.
class key_repeat {
public:
    static constexpr int default_delay = 500, default_interval = 33;

    // On with a delay and an interval (each at least 1 ms), or off; either
    // way the key repeating now stops: only a press after this repeats.
    void set(bool on_, int delay_ms, int interval_ms) {
        on = on_;
        delay = delay_ms < 1 ? 1 : delay_ms;
        interval = interval_ms < 1 ? 1 : interval_ms;
        active = false;
    }
    bool is_on() const { return on; }
    bool repeating() const { return active; }
    long long next_due() const { return next; }

    // Shift, Ctrl, Alt, the Windows keys and the locks never repeat (as in
    // SDL 1.2): holding one leaves the letter that repeats repeating.
    static bool repeatable(const backend::input& in) {
        return !(in.sym >= keysym::numlock && in.sym <= keysym::compose);
    }

    // Every raw event the reader takes, in order. `reported`: a press the
    // program gets (a key without a key code starts nothing). True when
    // this press is the one that now repeats.
    bool saw(const backend::input& in, bool reported) {
        if (!on) return false;
        if (in.kind == backend::input::quit) active = false;
        if (in.kind != backend::input::key) return false;
        if (in.pressed && reported && repeatable(in)) {
            active = true;
            key = in;
            pressed_at = in.at;
            next = in.at + delay;
            ends = no_end;
            return true;
        }
        if (!in.pressed && active && in.sym == key.sym && in.scancode == key.scancode) active = false;
        return false;
    }

    // The window lost the keyboard at `at`: the key's release will not
    // come, so a key pressed by then repeats no more from then on.
    void let_go(long long at) {
        if (active && at >= pressed_at && at < ends) ends = at;
    }

    // The repeat due no later than `limit` (when the next raw event came,
    // or now with none waiting), if there is one.
    bool due(long long limit, backend::input& out) {
        if (!active) return false;
        if (next >= ends) {
            active = false;
            return false;
        }
        if (next > limit) return false;
        out = key;
        out.at = next;
        next += interval;
        return true;
    }

private:
    static constexpr long long no_end = 1LL << 62;
    bool on = false, active = false;
    int delay = default_delay, interval = default_interval;
    backend::input key;  // the press that repeats
    long long pressed_at = 0, next = 0, ends = no_end;
};

}  // namespace lib
}  // namespace skorn

#endif
