// A tick whose timer was stopped while SDL's timer thread was already in the
// library's callback: SDL lets that call finish after SDL_RemoveTimer has
// returned. The test holds the callback at its first SDL call (it stands in
// for SDL_PeepEvents, which the callback calls first), stops the timer, then
// lets the callback go on. In a process of its own, since it replaces an SDL
// function for the whole program.
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "events.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

// The gate the timer thread's first look at SDL's queue stops at once armed.
struct gate {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false, held = false, open = false;
    std::thread::id reader;
} the_gate;

using peep_fn = int (*)(SDL_Event*, int, SDL_eventaction, Uint32);

}  // namespace

extern "C" int SDL_PeepEvents(SDL_Event* events, int n, SDL_eventaction action, Uint32 mask) {
    static const peep_fn real = reinterpret_cast<peep_fn>(dlsym(RTLD_NEXT, "SDL_PeepEvents"));
    if (action == SDL_PEEKEVENT && mask == SDL_EVENTMASK(SDL_USEREVENT)) {
        std::unique_lock<std::mutex> hold(the_gate.lock);
        if (the_gate.armed && std::this_thread::get_id() != the_gate.reader) {
            the_gate.armed = false;
            the_gate.held = true;
            the_gate.changed.notify_all();
            // Held until let go; a stop that waited for this call gets it back after a while.
            the_gate.changed.wait_for(hold, std::chrono::seconds(2), [] { return the_gate.open; });
        }
    }
    return real(events, n, action, mask);
}

namespace {

TEST(TimerStop, NoTickJoinsTheQueueOnceTheTimerIsStopped) {
    open_window(40, 30);
    drain();
    {
        std::lock_guard<std::mutex> hold(the_gate.lock);
        the_gate.reader = std::this_thread::get_id();
        the_gate.armed = true;
    }
    gin.timer(1);
    {
        std::unique_lock<std::mutex> hold(the_gate.lock);
        ASSERT_TRUE(the_gate.changed.wait_for(hold, std::chrono::seconds(10), [] { return the_gate.held; }))
            << "the timer never fired";
    }
    gin.timer(0);  // the callback is under way
    {
        std::lock_guard<std::mutex> hold(the_gate.lock);
        the_gate.open = true;
        the_gate.changed.notify_all();
    }
    // The callback ends within microseconds of being let go; a tick it keeps
    // shows up well within this.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until && backend::events_waiting() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(backend::events_waiting(), 0) << "a tick of the stopped timer joined the queue after the stop";
    drain();
}

}  // namespace
