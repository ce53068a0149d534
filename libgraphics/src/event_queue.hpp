// event_queue.hpp - where raw events wait for the reader, and the queue's
// rules: what joins it, what only moves the motion before it, what is let go,
// and how a slow program's keys get ahead of its ticks. Plain C++ on
// backend::input, so that both backends keep the same rules and they are
// tested without SDL or a browser.
// Internal: only the backends and the library's tests include it.
#ifndef SKORN_EVENT_QUEUE_HPP
#define SKORN_EVENT_QUEUE_HPP

#include <cstddef>
#include <vector>

#include "backend.hpp"

namespace skorn {
namespace backend {

// What a program must get soon whatever waits ahead of it: a key, a button
// (the wheel's notches are buttons) or the close. Motion is not: the pointer
// moving over a busy program must not cost it its ticks.
inline bool urgent(const input& in) {
    return in.kind == input::key || in.kind == input::mouse_button || in.kind == input::quit;
}

// What becomes of a raw event that finds `waiting` events ahead of it, `ticks`
// of them ticks, the last of them `last` (null for none): backend.hpp's
// bounds. Every kind is named, so that a new one is given its place here.
enum class admission { join, move_last, drop };

inline admission admit(const input& in, std::size_t waiting, int ticks, const input* last) {
    switch (in.kind) {
        case input::quit:
            return admission::join;  // however long the queue
        case input::motion:
            if (waiting >= static_cast<std::size_t>(long_queue) && last && last->kind == input::motion)
                return admission::move_last;
            break;
        case input::tick:
            if (in.from_timer && ticks >= max_waiting_ticks) return admission::drop;
            break;
        case input::key:
        case input::mouse_button:
            break;
        case input::other:
        case input::focus_lost:
            return admission::drop;  // told to the library (arrived), never queued
    }
    return waiting >= static_cast<std::size_t>(most_waiting) ? admission::drop : admission::join;
}

// Events in the order they came: a ring that grows (by doubling) and never
// shrinks, so that a steady flow allocates nothing.
class event_ring {
public:
    bool empty() const { return n == 0; }
    std::size_t size() const { return n; }
    input& front() { return buf[head]; }
    input& back() { return at(n - 1); }
    const input& operator[](std::size_t i) const { return buf[(head + i) & (buf.size() - 1)]; }
    void push_back(const input& in) {
        if (n == buf.size()) grow();
        at(n) = in;
        ++n;
    }
    void pop_front() {
        head = (head + 1) & (buf.size() - 1);
        --n;
    }
    void clear() { head = n = 0; }

    // The timer's ticks behind the last urgent event (all of them when none
    // waits) become one: the last of them, in its place, with its time (the
    // latest); every other event keeps its place in the order. How many
    // ticks went.
    int fold_timer_ticks() {
        std::size_t first = n, last = n;
        while (first > 0 && !urgent(at(first - 1))) --first;
        for (std::size_t i = first; i < n; ++i)
            if (is_timer_tick(at(i))) last = i;
        std::size_t kept = first;
        int gone = 0;
        for (std::size_t i = first; i < n; ++i) {
            if (is_timer_tick(at(i)) && i != last) {
                ++gone;
                continue;
            }
            if (kept != i) at(kept) = at(i);
            ++kept;
        }
        n = kept;
        return gone;
    }

private:
    static bool is_timer_tick(const input& in) { return in.kind == input::tick && in.from_timer; }
    input& at(std::size_t i) { return buf[(head + i) & (buf.size() - 1)]; }
    void grow() {
        std::vector<input> bigger(2 * buf.size());
        for (std::size_t i = 0; i < n; ++i) bigger[i] = at(i);
        buf.swap(bigger);
        head = 0;
    }
    std::vector<input> buf = std::vector<input>(64);  // a power of two
    std::size_t head = 0, n = 0;
};

// The reader's queue: a ring, and how many ticks wait in it. An urgent
// event that joins it behind more than most_ticks_ahead_of_input of the
// timer's ticks (since the urgent event before it) folds those into one
// first, so that it comes within a read or two of the program however slow
// the program is at its ticks. Ticks before an earlier key stay before it.
class event_queue {
public:
    bool empty() const { return ring.empty(); }
    std::size_t size() const { return ring.size(); }
    int ticks() const { return all_ticks; }
    const input& operator[](std::size_t i) const { return ring[i]; }  // 0: the first waiting

    // A raw event as it comes, by admit()'s rules: true when it now waits
    // (it joined, or moved the motion at the end).
    bool keep(const input& in) {
        switch (admit(in, size(), all_ticks, empty() ? nullptr : &ring.back())) {
            case admission::join:
                push_back(in);
                return true;
            case admission::move_last:
                ring.back().x = in.x;
                ring.back().y = in.y;
                return true;
            case admission::drop:
                break;
        }
        return false;
    }

    void push_back(const input& in) {
        if (urgent(in)) {
            if (tail_ticks > most_ticks_ahead_of_input) all_ticks -= ring.fold_timer_ticks();
            tail_ticks = 0;
            ++urgent_waiting;
        }
        ring.push_back(in);
        if (in.kind == input::tick) ++all_ticks;
        if (in.kind == input::tick && in.from_timer) ++tail_ticks;
    }

    bool pop_front(input& in) {
        if (ring.empty()) return false;
        in = ring.front();
        ring.pop_front();
        if (urgent(in)) --urgent_waiting;
        if (in.kind == input::tick) --all_ticks;
        // With no urgent event left, every tick was behind the last one.
        if (in.kind == input::tick && in.from_timer && urgent_waiting == 0) --tail_ticks;
        return true;
    }

    void clear() {
        ring.clear();
        all_ticks = tail_ticks = urgent_waiting = 0;
    }

private:
    event_ring ring;
    int all_ticks = 0;   // every tick waiting
    int tail_ticks = 0;  // the timer's, behind the last urgent event
    int urgent_waiting = 0;
};

}  // namespace backend
}  // namespace skorn

#endif
