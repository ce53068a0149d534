// input.cpp - the event source gin: waiting, polling, the timer, what is
// held now and the pointer. The key codes come from keytbl.hpp; the raw
// events from backend.hpp.
#include <atomic>
#include <climits>
#include <cstdint>

#include "backend.hpp"
#include "graphics.hpp"
#include "key_repeat.hpp"
#include "keytbl.hpp"
#include "library.hpp"

namespace skorn {

namespace {

// The key code of one key event: a special key's own code, else the character
// typed in Windows-1250 (its Unicode value outside that code page), else 0.
int mkkeycode(int sym, unsigned short unicode) {
    if (const int mysym = findkey(keysym_tbl, keysym_end, sym)) return mysym;
    if (unicode == 0) return 0;
    if (const int mycode = findkey(charcode_tbl, charcode_end, unicode)) return mycode;
    return unicode;
}

// What is held now, kept from the raw events as they arrive (backend::
// arrived), whether or not the program ever reads them: keys by the key
// that was pressed (SDL's key symbol, and the key's own number for keys of
// one symbol, such as the many SDL has no name for), so that a letter's
// release, which the event stream does not report, still lets it go, and
// lets go of that key only. Written by one side
// at a time (on the desktop under the queue's lock, maybe on SDL's own
// thread), read by the program without a lock: every word it reads is an
// atomic of its own.
struct held_state {
    // Room for more keys than a keyboard reports held at once.
    static constexpr int most_keys = 32;
    std::atomic<int> sym[most_keys] = {};       // the key of each slot
    std::atomic<int> scancode[most_keys] = {};  // and which of that symbol's keys
    // A slot's key codes, 0 when free: bit 63 set, the code of the key
    // itself at bit 32, the code the press gave below.
    std::atomic<std::uint64_t> codes[most_keys] = {};
    std::atomic<unsigned> buttons{0};           // bit b: button b is down
    std::atomic<int> x{0}, y{0};                // the pointer, last known
    std::atomic<long long> lost_at{LLONG_MIN};  // when the window last lost the keyboard
    std::atomic<unsigned> losses{0};            // how often, counted after lost_at is written
    bool closed = false;                        // the close came: nothing is held any more (the writer's)

    void let_go_all() {
        for (auto& c : codes) c.store(0, std::memory_order_relaxed);
        buttons.store(0, std::memory_order_relaxed);
    }
};

held_state& held_now() {
    static held_state state;
    return state;
}

// Letters count in either case: 'W' is 'w'.
int fold(int code) { return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code; }

// The code of a key whatever it typed: a special key's own code; the
// character keys that SDL numbers by their unshifted character, that one.
int key_itself(int sym) {
    if (const int mysym = findkey(keysym_tbl, keysym_end, sym)) return mysym;
    const bool typed = sym == keysym::backspace || sym == keysym::tab || sym == keysym::enter ||
        sym == keysym::escape || (sym >= keysym::space && sym < keysym::del);
    return typed ? fold(sym) : 0;
}

}  // namespace

void backend::arrived(const input& in) {
    held_state& h = held_now();
    if (h.closed) return;
    switch (in.kind) {
        case input::key: {
            int free_slot = -1, slot = -1;
            for (int i = 0; i < held_state::most_keys; ++i) {
                const bool used = h.codes[i].load(std::memory_order_relaxed) != 0;
                if (used && h.sym[i].load(std::memory_order_relaxed) == in.sym &&
                    h.scancode[i].load(std::memory_order_relaxed) == in.scancode) {
                    if (!in.pressed) {
                        h.codes[i].store(0, std::memory_order_relaxed);
                        continue;  // (no two slots hold one key; the loop ends all the same)
                    }
                    slot = i;
                } else if (!used && free_slot < 0) {
                    free_slot = i;
                }
            }
            if (!in.pressed) return;
            if (slot < 0) slot = free_slot;
            if (slot < 0) return;  // more keys held than any keyboard reports
            const auto itself = static_cast<std::uint64_t>(key_itself(in.sym));
            const auto typed = static_cast<std::uint32_t>(fold(mkkeycode(in.sym, in.unicode)));
            h.sym[slot].store(in.sym, std::memory_order_relaxed);
            h.scancode[slot].store(in.scancode, std::memory_order_relaxed);
            h.codes[slot].store((std::uint64_t{1} << 63) | (itself << 32) | typed, std::memory_order_relaxed);
            return;
        }
        case input::motion:
            h.x.store(in.x, std::memory_order_relaxed);
            h.y.store(in.y, std::memory_order_relaxed);
            return;
        case input::mouse_button: {
            h.x.store(in.x, std::memory_order_relaxed);
            h.y.store(in.y, std::memory_order_relaxed);
            if (in.button < 1 || in.button > 31) return;
            const unsigned bit = 1u << in.button;
            const unsigned was = h.buttons.load(std::memory_order_relaxed);
            h.buttons.store(in.pressed ? was | bit : was & ~bit, std::memory_order_relaxed);
            return;
        }
        case input::quit:
            h.closed = true;
            h.let_go_all();
            return;
        case input::focus_lost:
            h.let_go_all();
            h.lost_at.store(in.at, std::memory_order_relaxed);
            h.losses.fetch_add(1, std::memory_order_release);
            return;
        case input::tick:
        case input::other:
            return;
    }
}

grinput& grinput::instance() { return gin; }

namespace {

const event no_event{};  // what a read gives when there is nothing to report

// Fills ev from one raw event; true when it is one the library reports.
// An unreported key leaves its writes in ev, as it always has; the close
// leaves ev all zero and sets `quit`.
bool report(backend::input in, event& ev, bool& quit) {
    switch (in.kind) {
        case backend::input::key: {
            const int code = mkkeycode(in.sym, in.unicode);
            ev.type = ev_key;
            ev.keycode = in.pressed ? code : -code;
            return code != 0;
        }
        case backend::input::motion:
            lib::to_own_pixels(in.x, in.y);
            ev.type = ev_mouse;
            ev.pos_x = in.x;
            ev.pos_y = in.y;
            return true;
        case backend::input::mouse_button:
            lib::to_own_pixels(in.x, in.y);
            ev.type = ev_mouse;
            ev.button = in.pressed ? in.button : -in.button;
            ev.pos_x = in.x;
            ev.pos_y = in.y;
            return true;
        case backend::input::tick:
            ev.type = ev_timer;
            // The record's int holds 2^31 ms, 24.8 days: the clock's count
            // past that starts again from 0 (a pushed tick's code is as it was).
            ev.time = static_cast<int>(in.time >= 0 ? in.time % (1LL << 31) : in.time);
            return true;
        case backend::input::quit:
            quit = true;
            ev = no_event;  // no trace of an unreported key before it
            return true;
        case backend::input::other:
        case backend::input::focus_lost:
            break;  // not an event this library reports
    }
    return false;
}

// The reader's side of key repeat: the rule (key_repeat.hpp) and one raw
// event read ahead, so that a repeat due before it comes first (reader only).
struct reader_state {
    lib::key_repeat repeat;
    backend::input ahead;
    bool ahead_taken = false;
    unsigned losses_seen = 0;  // held_state::losses when the repeating press was taken
};

reader_state& reader() {
    static reader_state r;
    return r;
}

bool key_down(int sym, int scancode) {
    const held_state& h = held_now();
    for (int i = 0; i < held_state::most_keys; ++i)
        if (h.codes[i].load(std::memory_order_relaxed) != 0 && h.sym[i].load(std::memory_order_relaxed) == sym &&
            h.scancode[i].load(std::memory_order_relaxed) == scancode)
            return true;
    return false;
}

// A key the window let go of (it lost the keyboard) repeats no more from
// then on; its release will not come. A loss after the press was taken
// shows in the count; one between its coming and its taking, in the key
// no longer being down and the loss being later than the press (a loss in
// the press's own millisecond is taken to be before it, as the loss each
// program's start is).
void seen(reader_state& r, const backend::input& in) {
    if (!r.repeat.is_on()) return;
    if (!r.repeat.saw(in, in.kind == backend::input::key && mkkeycode(in.sym, in.unicode) != 0)) return;
    held_state& h = held_now();
    r.losses_seen = h.losses.load(std::memory_order_acquire);
    const long long lost = h.lost_at.load(std::memory_order_relaxed);
    if (lost > in.at && !key_down(in.sym, in.scancode)) r.repeat.let_go(lost);
}

void look_for_losses(reader_state& r) {
    held_state& h = held_now();
    const unsigned losses = h.losses.load(std::memory_order_acquire);
    if (losses == r.losses_seen) return;
    r.losses_seen = losses;
    r.repeat.let_go(h.lost_at.load(std::memory_order_relaxed));
}

// The next raw event for the reader, with a held key's due repeats in their
// places: false when a poll finds nothing, or waiting failed. With no key
// repeating and nothing read ahead (always, while repeat is off), it is the
// backend's wait or poll as it is.
bool next_input(backend::input& in, bool block) {
    reader_state& r = reader();
    if (!r.repeat.repeating() && !r.ahead_taken) {
        if (!(block ? backend::wait(in) : backend::poll(in))) return false;
        seen(r, in);
        return true;
    }
    for (;;) {
        look_for_losses(r);
        if (!r.ahead_taken) r.ahead_taken = backend::poll(r.ahead);
        if (r.repeat.due(r.ahead_taken ? r.ahead.at : backend::now(), in)) return true;
        if (r.ahead_taken) {
            r.ahead_taken = false;
            in = r.ahead;
            seen(r, in);
            return true;
        }
        if (!block) return false;
        if (!r.repeat.repeating()) {
            if (!backend::wait(in)) return false;
            seen(r, in);
            return true;
        }
        // Until the next repeat is due, or something comes before it.
        if (backend::wait_until(r.ahead, r.repeat.next_due()))
            r.ahead_taken = true;
        else if (backend::now() < r.repeat.next_due())
            return false;
    }
}

}  // namespace

grinput& grinput::wait_event(event& ev) {
    ev = no_event;
    if (quit) return *this;
    backend::input in;
    for (bool got = false; !got;) {
        if (!next_input(in, true)) {
            quit = true;
            ev = no_event;
            return *this;
        }
        got = report(in, ev, quit);
    }
    return *this;
}

bool grinput::poll(event& ev) {
    ev = no_event;
    if (quit) return false;
    backend::input in;
    while (next_input(in, false)) {
        if (report(in, ev, quit)) return !quit;
    }
    ev = no_event;  // nothing, not half of an unreported key
    return false;
}

void grinput::key_repeat(bool on, int delay, int interval) { reader().repeat.set(on, delay, interval); }

void grinput::timer(int wait) {
    backend::timer_stop();
    if (wait > 0) backend::timer_start({wait, 1});
}

// More than one a millisecond could not be told apart by the ticks' times.
constexpr int most_fps = 1000;

void grinput::fps(int n) {
    backend::timer_stop();
    if (n > 0) backend::timer_start({1000, n < most_fps ? n : most_fps});
}

bool grinput::held(int code) {
    backend::look();
    if (code <= 0) return false;
    const auto want = static_cast<std::uint64_t>(fold(code));
    for (const auto& slot : held_now().codes) {
        const std::uint64_t c = slot.load(std::memory_order_relaxed);
        if (c != 0 && ((c & 0xFFFFFFFFu) == want || ((c >> 32) & 0x7FFFFFFFu) == want)) return true;
    }
    return false;
}

bool grinput::mouse_held(int button) {
    backend::look();
    if (button < 1 || button > 31) return false;
    return (held_now().buttons.load(std::memory_order_relaxed) >> button) & 1u;
}

namespace {
// The pointer as last seen, in the program's own pixels (a zoomed window's
// are bigger): the same answer its events give.
void pointer(int& x, int& y) {
    backend::look();
    x = held_now().x.load(std::memory_order_relaxed);
    y = held_now().y.load(std::memory_order_relaxed);
    lib::to_own_pixels(x, y);
}
}  // namespace

int grinput::mouse_x() const {
    int x, y;
    pointer(x, y);
    return x;
}

int grinput::mouse_y() const {
    int x, y;
    pointer(x, y);
    return y;
}

long long grinput::time() const { return backend::now(); }

namespace {

// A code point's UTF-8 bytes (below U+10000: all a key code can hold).
string utf8(int u) {
    string s;
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
    return s;
}

}  // namespace

// The key code back to the character: Windows-1250 below 256, Unicode above
// (key codes of special keys start at 0x10000, past every character a key
// can type). Control characters, surrogates and the two non-characters
// type nothing.
string typed(const event& ev) {
    if (ev.type != ev_key || ev.keycode <= 0) return {};
    const int u = unicode_of_keycode(ev.keycode);
    const bool none = u < 0x20 || (u >= 0x7F && u < 0xA0) || (u >= 0xD800 && u < 0xE000) || u >= 0xFFFE;
    return none ? string() : utf8(u);
}

}  // namespace skorn
