// Plays the script on the virtual clock and ends the run when the program
// outlives it: a close, then a grace, then a stop.

#include "player.hpp"

#include "clock.hpp"
#include "devices.hpp"
#include "frames.hpp"
#include "session.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace replay {

namespace {

constexpr int grace_after_end = 5;  // real seconds from the last close to the program's end

}  // namespace

player_state& player() {
    static player_state* s = new player_state;  // never freed: in use until the process ends
    return *s;
}

// Plays the next piece of the script: one whole line, one tick of a `tick N`,
// or one timer firing inside a `wait`.
advance_result advance() {
    player_state& s = player();
    timing_state& c = timing();
    if (s.pc >= s.script.steps.size()) return advance_result::exhausted;
    const script_step& step = s.script.steps[s.pc];
    if (step.line != s.logged_line) {
        s.logged_line = step.line;
        std::string text = s.script.lines[static_cast<std::size_t>(step.line) - 1];
        text.erase(0, text.find_first_not_of(" \t"));
        logf("line %d: %s", step.line, text.c_str());
    }
    switch (step.op) {
        case step_op::press: key_event(step, true); break;
        case step_op::release: key_event(step, false); break;
        case step_op::key: key_event(step, true); key_event(step, false); break;
        case step_op::move: motion_to(step.x, step.y); break;
        case step_op::down: button_event(step, true); break;
        case step_op::up: button_event(step, false); break;
        case step_op::click: button_event(step, true); button_event(step, false); break;
        case step_op::mark: mark_frame(step.name, step.line); break;
        case step_op::close: {
            SDL_Event ev;
            std::memset(&ev, 0, sizeof ev);
            ev.type = SDL_QUIT;
            post(ev);
            break;
        }
        case step_op::tick: {
            if (program_timer* t = next_timer()) {
                fire(t);
            } else {
                c.now += c.last_period;
                logf("tick with no timer running: clock moved %u ms",
                     static_cast<unsigned>(c.last_period));
            }
            if (++s.done_in_step < step.count) return advance_result::progress;
            s.done_in_step = 0;
            break;
        }
        case step_op::wait: {
            if (!s.in_wait) {
                s.in_wait = true;
                s.wait_until = c.now + step.count;
            }
            program_timer* t = next_timer();
            if (t && t->due <= s.wait_until) {
                fire(t);
                return advance_result::progress;
            }
            c.now = std::max<std::uint64_t>(c.now, s.wait_until);
            s.in_wait = false;
            ++s.pc;
            return advance_result::wait_over;
        }
    }
    ++s.pc;
    return advance_result::progress;
}

[[noreturn]] void give_up() {
    logf("end: gave up: the program kept waiting for events after the close");
    flush_last_frame();
    std::fprintf(stderr,
                 "replay: the script %s has ended and the window was closed, but the program "
                 "keeps waiting for events; stopping it\n",
                 player().script_name.c_str());
    std::fflush(nullptr);
    _exit(exit_gave_up);
}

namespace {

// A program that reads on after the close without ending (a loop whose reads
// return at once, never reaching SDL) would spin until --timeout, with no
// read here to count: a real-time grace stops it instead.
void watch_the_end() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(grace_after_end));
        player_state& s = player();
        // A main thread stuck inside a call of its own keeps the frame.
        std::unique_lock<std::recursive_timed_mutex> lock(session().mutex, std::defer_lock);
        if (lock.try_lock_for(std::chrono::seconds(1))) {
            logf("end: gave up: the program had not ended %d s after the close", grace_after_end);
            flush_last_frame();
        }
        std::fprintf(stderr,
                     "replay: the script %s has ended and the window was closed, but the program "
                     "had not ended %d s later; stopping it\n",
                     s.script_name.c_str(), grace_after_end);
        std::fflush(nullptr);
        _exit(exit_gave_up);
    }).detach();
}

}  // namespace

void clock_overflow() {
    player_state& s = player();
    logf("end: the virtual clock would pass 4294967295 ms");
    flush_last_frame();
    std::string where = s.script_name;
    if (s.logged_line > 0) where += ":" + std::to_string(s.logged_line);
    std::fprintf(stderr,
                 "replay: %s: the virtual clock would pass 4294967295 ms, the most SDL_GetTicks "
                 "can count; stopping the program\n",
                 where.c_str());
    std::fflush(nullptr);
    _exit(exit_script);
}

namespace {

// When the next piece of the script happens on the virtual clock: input
// takes no time, a tick comes when the next timer is due, a wait fires the
// timers due within it and then ends.
std::uint64_t next_piece_time() {
    player_state& s = player();
    timing_state& c = timing();
    const script_step& step = s.script.steps[s.pc];
    program_timer* t = next_timer();
    const std::uint64_t now = c.now;
    switch (step.op) {
        case step_op::tick:
            return t ? std::max(t->due, now) : now + c.last_period;
        case step_op::wait: {
            const std::uint64_t until = s.in_wait ? s.wait_until : now + step.count;
            return t && t->due <= until ? std::max(t->due, now) : until;
        }
        default:
            return now;
    }
}

}  // namespace

// REPLAY_PACE=clock: the clock moves to `until`, and the script with it.
void play_until(std::uint64_t until) {
    player_state& s = player();
    timing_state& c = timing();
    while (s.pc < s.script.steps.size() && next_piece_time() <= until) advance();
    if (until > c.now) c.now = until;
}

void let_time_pass(std::uint64_t ms) {
    std::lock_guard<std::recursive_timed_mutex> lock(session().mutex);
    if (player().pace_clock)
        play_until(static_cast<std::uint64_t>(timing().now) + ms);
    else
        timing().now += ms;
}

// After the script: close the window once, then report "no event".
bool end_of_script() {
    player_state& s = player();
    if (s.close_sent) return false;
    s.close_sent = true;
    logf("script finished: closing the window");
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_QUIT;
    post(ev);
    watch_the_end();
    return true;
}

}  // namespace replay
