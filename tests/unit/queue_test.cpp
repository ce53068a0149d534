// A fast timer and a slow program: SDL's queue holds 128 events and drops
// whatever comes once it is full, so ticks alone must never fill it. Closing
// gin can happen once per process, so this runs in a process of its own.
#include <algorithm>
#include <vector>

#include "events.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

int ticks_waiting() {
    SDL_Event e[128];
    return SDL_PeepEvents(e, 128, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
}

// A 1 ms timer, a reader that takes 20 ms per event, then a key press and a
// close pushed as a window manager's would be: both get into the queue and
// both arrive, behind ticks that come one by one in the order they fired.
// SDL rounds the period up to 10 ms, so ticks come twice as fast as the
// reader takes them: in 3 s the queue would have overflowed.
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
        most_waiting = std::max(most_waiting, ticks_waiting());
    }
    EXPECT_GE(most_waiting, 48) << "the timer never got far ahead of the reader; the test shows nothing";
    EXPECT_LE(most_waiting, 64);

    SDL_Event key = key_event(SDL_KEYDOWN, SDLK_k, 'k');
    SDL_Event close = plain_event(SDL_QUIT);
    EXPECT_EQ(SDL_PushEvent(&key), 0) << "the queue was full";
    EXPECT_EQ(SDL_PushEvent(&close), 0) << "the queue was full";

    bool got_key = false;
    int reads = 0;
    while (gin >> ev) {
        if (++reads > 200) break;  // the close was lost: stop rather than wait forever
        if (ev.type == ev_key) {
            EXPECT_EQ(ev, (event{'k', 0, 0, 0, 0, ev_key}));
            EXPECT_FALSE(got_key);
            got_key = true;
            continue;
        }
        ASSERT_EQ(ev.type, ev_timer);
        EXPECT_LE(ev.time, static_cast<int>(SDL_GetTicks()));
        times.push_back(ev.time);
        SDL_Delay(20);
    }
    gin.timer(0);
    EXPECT_TRUE(got_key);
    EXPECT_FALSE(gin) << "the close never arrived";
    EXPECT_LE(reads, 66) << "more ticks were waiting than the timer allows";
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i - 1], times[i]) << "tick " << i;
}

}  // namespace
