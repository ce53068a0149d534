// A program slower than its input: a fast timer, a reader that takes 20 or
// 30 ms an event, pointer motion pouring in. SDL's own queue holds 127 events
// and drops whatever comes once it is full; only motion and ticks may ever be
// let go. Closing gin can happen once per process, so the case that closes
// it runs in a process of its own.
#include <algorithm>
#include <vector>

#include "events.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

// What SDL's video driver does with an event it reads from the window
// system: the program's event filter first, then SDL's queue, where it is
// dropped when there is no room.
void post_as_driver(SDL_Event e) {
    if (SDL_EventFilter filter = SDL_GetEventFilter(); filter && !filter(&e)) return;
    SDL_PushEvent(&e);
}

// A 1 ms timer (SDL makes it 10) and a reader that takes 20 ms per event: in
// 3 s the ticks alone would have filled SDL's queue. They stop at 64 waiting
// and come one by one in the order they fired; a key and a close pushed
// behind them arrive.
TEST(Queue, AKeyAndTheCloseGetThroughAFloodOfTicks) {
    open_window(40, 30);
    drain();
    gin.timer(1);
    const Uint32 start = SDL_GetTicks();
    event ev;
    std::vector<int> times;
    int most_waiting = 0;
    while (SDL_GetTicks() - start < 3000) {
        ASSERT_TRUE(gin >> ev);
        ASSERT_EQ(ev.type, ev_timer);
        times.push_back(ev.time);
        SDL_Delay(20);
        most_waiting = std::max(most_waiting, backend::ticks_waiting());
    }
    EXPECT_GE(most_waiting, 48) << "the timer never got far ahead of the reader; the test shows nothing";
    EXPECT_LE(most_waiting, 64);

    push(key_event(SDL_KEYDOWN, SDLK_k, 'k'));
    bool got_key = false;
    for (int reads = 0; !got_key && reads <= 66 && gin >> ev; ++reads) {
        if (ev.type == ev_key) {
            EXPECT_EQ(ev, (event{'k', 0, 0, 0, 0, ev_key}));
            got_key = true;
            continue;
        }
        ASSERT_EQ(ev.type, ev_timer);
        EXPECT_LE(ev.time, static_cast<int>(SDL_GetTicks()));
        times.push_back(ev.time);
        SDL_Delay(20);
    }
    EXPECT_TRUE(got_key) << "the key was lost, or more ticks were waiting than the timer allows";
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i - 1], times[i]) << "tick " << i;
    gin.timer(0);
    drain();
}

// The pointer moves about 100 times a second over a program with a 10 ms
// timer whose frames take 30 ms; then keys, buttons, the wheel and the close
// come among more motion, as a window system would send them. Everything but
// motion and ticks arrives, in order; motion arrives as it was while nothing
// overflows, and merged once the queue runs long.
TEST(Queue, KeysButtonsAndTheCloseGetThroughAFloodOfMotionAndTicks) {
    if (!alone_in_process()) return;  // the close ends gin for good
    open_window(40, 30);
    drain();
    gin.timer(10);
    event ev;
    int x = 0;
    auto move_pointer = [&x] { post_as_driver(motion_event(static_cast<Uint16>(++x % 40), 7)); };
    std::vector<int> seen_x;
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 3000) {  // the queue fills up
        ASSERT_TRUE(gin >> ev);
        if (ev.type == ev_mouse) seen_x.push_back(ev.pos_x);
        for (int i = 0; i < 3; ++i) move_pointer();
        SDL_Delay(30);
    }
    EXPECT_GE(backend::events_waiting(), backend::long_queue) << "the queue never ran long; the test shows nothing";
    for (std::size_t i = 1; i < seen_x.size(); ++i)
        ASSERT_EQ(seen_x[i], (seen_x[i - 1] + 1) % 40) << "a motion went missing before the queue was long";

    // Then what must never be lost, each behind a stretch of motion.
    const std::vector<SDL_Event> kept = {
        key_event(SDL_KEYDOWN, SDLK_a, 'a'),        button_event(SDL_MOUSEBUTTONDOWN, 1, 5, 6),
        button_event(SDL_MOUSEBUTTONUP, 1, 5, 6),   button_event(SDL_MOUSEBUTTONDOWN, 5, 8, 9),
        button_event(SDL_MOUSEBUTTONUP, 5, 8, 9),   key_event(SDL_KEYDOWN, SDLK_UP, 0),
        key_event(SDL_KEYUP, SDLK_UP, 0),           key_event(SDL_KEYDOWN, SDLK_ESCAPE, 27),
        plain_event(SDL_QUIT)};
    const std::vector<event> want = {{'a', 0, 0, 0, 0, ev_key},      {0, 5, 6, 1, 0, ev_mouse},
                                     {0, 5, 6, -1, 0, ev_mouse},     {0, 8, 9, 5, 0, ev_mouse},
                                     {0, 8, 9, -5, 0, ev_mouse},     {key_up, 0, 0, 0, 0, ev_key},
                                     {-key_up, 0, 0, 0, 0, ev_key},  {key_escape, 0, 0, 0, 0, ev_key},
                                     {0, 0, 0, 0, 0, 0}};
    for (const SDL_Event& e : kept) {
        for (int i = 0; i < 40; ++i) move_pointer();
        post_as_driver(e);
    }
    std::vector<event> got;
    int reads = 0, ticks = 0, motions = 0;
    while (reads < 3000) {  // the close was lost: stop rather than wait for ever
        ++reads;
        const bool open = static_cast<bool>(gin >> ev);
        if (ev.type == ev_timer) ++ticks;
        else if (ev.type == ev_mouse && ev.button == 0) ++motions;
        else got.push_back(ev);
        if (!open) break;
        for (int i = 0; i < 3; ++i) move_pointer();
        SDL_Delay(2);  // a quicker reader now, so the test ends
    }
    gin.timer(0);
    EXPECT_FALSE(gin) << "the close never arrived";
    EXPECT_EQ(got, want);
    EXPECT_LE(ticks, backend::max_waiting_ticks + 2 * 100);
    EXPECT_LE(reads, 2 * backend::long_queue + 9 + 100) << "merged motion should have kept the queue short";
}

}  // namespace
