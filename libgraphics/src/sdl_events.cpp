// sdl_events.cpp - the desktop backend's input: SDL's event filter and what
// it hands over to the library's queue, the translation of SDL's events,
// events pushed into SDL's queue, the timer, and the reader's wait, poll and
// look, with the sleep on the X connection. The window and SDL's start are in
// sdl_video.cpp.
#include <SDL.h>
#if !defined(_WIN32)
#include <SDL_syswm.h>
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "backend.hpp"
#include "event_queue.hpp"
#include "keysyms.hpp"
#include "platform.hpp"
#include "sdl.hpp"
#include "tick_schedule.hpp"
#include "wide_clock.hpp"

namespace skorn {
namespace backend {

namespace {

// The key tables speak SDL 1.2's numbers; these are they.
constexpr bool same(int ours, int sdls) { return ours == sdls; }
static_assert(same(keysym::del, SDLK_DELETE) && same(keysym::world_0, SDLK_WORLD_0) && same(keysym::kp0, SDLK_KP0) &&
                  same(keysym::kp_equals, SDLK_KP_EQUALS) && same(keysym::up, SDLK_UP) &&
                  same(keysym::left, SDLK_LEFT) && same(keysym::pagedown, SDLK_PAGEDOWN) && same(keysym::f1, SDLK_F1) &&
                  same(keysym::f15, SDLK_F15) && same(keysym::numlock, SDLK_NUMLOCK) &&
                  same(keysym::rshift, SDLK_RSHIFT) && same(keysym::lalt, SDLK_LALT) &&
                  same(keysym::lsuper, SDLK_LSUPER) && same(keysym::rsuper, SDLK_RSUPER) &&
                  same(keysym::menu, SDLK_MENU) && same(keysym::pause, SDLK_PAUSE),
              "keysyms.hpp holds SDL 1.2's key numbers");

}  // namespace

namespace {

// Everything the reader has not taken yet, in the order it came: what SDL's
// drivers report (taken from them through an event filter as they pump, so
// that SDL's own queue of 127 never fills), the timer's ticks, and events
// pushed into SDL's queue by anyone else. They join `coming`, under the lock;
// the reader moves them to `taken`, its own, in one go and reads from there
// without locking; a key, button or close that joins `taken` behind a
// backlog of ticks folds them there (event_queue.hpp). Never freed: SDL's timer thread may still run while static
// objects are destroyed at exit.
struct waiting_events {
    std::mutex lock;
    event_ring coming;     // (the lock held)
    int coming_ticks = 0;  // of them (the lock held)
    std::atomic<int> coming_size{0};
    event_queue taken;                               // (reader only)
    std::atomic<int> taken_size{0}, taken_ticks{0};  // written by the reader only
    Uint32 last_pump = 0;                            // when the reader last pumped SDL (reader only)
    int reads_since_pump = 0;                        // (reader only)
    int looks_since_pump = 0;                        // by look(), in the same millisecond (reader only)
    bool stop_signal_taken = false;                  // (reader only)
    tick_schedule ticks;                             // the timer's due times (the lock held)
};

waiting_events& waiting() {
    static waiting_events* w = new waiting_events;
    return *w;
}

int ticks_waiting(waiting_events& w) {
    return w.coming_ticks + w.taken_ticks.load(std::memory_order_relaxed);  // the lock held
}

// Takes one event in, the lock held, by the queue's rules (admit, as the
// page does). The timer caps its own ticks before they come here, counting
// those in SDL's queue too, so admit's cap never drops one of them here.
void enqueue(waiting_events& w, const input& in) {
    arrived(in);
    const std::size_t size = w.coming.size() + static_cast<std::size_t>(w.taken_size.load(std::memory_order_relaxed));
    switch (admit(in, size, ticks_waiting(w), w.coming.empty() ? nullptr : &w.coming.back())) {
        case admission::join:
            break;
        case admission::move_last:
            w.coming.back().x = in.x;
            w.coming.back().y = in.y;
            return;
        case admission::drop:
            return;
    }
    if (in.kind == input::tick) ++w.coming_ticks;
    w.coming.push_back(in);
    w.coming_size.store(static_cast<int>(w.coming.size()), std::memory_order_relaxed);
}

// The reader takes all that came in one go, behind what it already has.
void take_coming(waiting_events& w) {
    std::lock_guard<std::mutex> hold(w.lock);
    if (w.coming.empty()) return;
    for (; !w.coming.empty(); w.coming.pop_front()) w.taken.push_back(w.coming.front());
    w.taken_ticks.store(w.taken.ticks(), std::memory_order_relaxed);
    w.taken_size.store(static_cast<int>(w.taken.size()), std::memory_order_relaxed);
    w.coming_ticks = 0;
    w.coming_size.store(0, std::memory_order_relaxed);
}

// The library's clock: SDL's, which starts again after 49.7 days, going on.
long long wide_ticks() {
    static wide_clock clock;
    return clock.read(SDL_GetTicks());
}

// Stamped with the time it is taken in (safe on any thread).
input translate(const SDL_Event& se) {
    input in;
    in.at = wide_ticks();
    switch (se.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A pushed event may carry any number as its key, even one
            // SDLKey cannot hold, so it is read as a plain number.
            static_assert(sizeof in.sym == sizeof se.key.keysym.sym, "SDLKey is an int's size");
            std::memcpy(&in.sym, &se.key.keysym.sym, sizeof in.sym);
            in.kind = input::key;
            in.unicode = se.key.keysym.unicode;
            // The keys SDL has no symbol for all come as 0: their scancodes
            // tell them apart (and SDL's symbol does for every other key).
            if (in.sym == 0) in.scancode = se.key.keysym.scancode;
            in.pressed = se.type != SDL_KEYUP;
            break;
        case SDL_MOUSEMOTION:
            in.kind = input::motion;
            in.x = se.motion.x;
            in.y = se.motion.y;
#if defined(_WIN32)
            // SDL's Windows drivers can report the pointer outside the
            // window (wine's first motion is 65535, 65535): on its edge.
            if (const SDL_Surface* screen = SDL_GetVideoSurface()) {
                in.x = std::min(in.x, std::max(screen->w - 1, 0));
                in.y = std::min(in.y, std::max(screen->h - 1, 0));
            }
#endif
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            in.kind = input::mouse_button;
            in.button = se.button.button;
            in.pressed = se.button.state != SDL_RELEASED;
            in.x = se.button.x;
            in.y = se.button.y;
            break;
        case SDL_USEREVENT:
            in.kind = input::tick;
            in.time = se.user.code;
            break;
        case SDL_QUIT:
            in.kind = input::quit;
            break;
        case SDL_ACTIVEEVENT:
            // The window no longer gets the keyboard (or is iconified): the
            // releases of what was held will not come to it.
            if (!se.active.gain && (se.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))) in.kind = input::focus_lost;
            break;
        default:
            break;  // not an event the library reports
    }
    return in;
}

// SDL's event filter: every event its drivers report comes here as they pump,
// and none goes on into SDL's queue.
int SDLCALL filter_event(const SDL_Event* se) {
    const input in = translate(*se);
    if (in.kind != input::other) {
        waiting_events& w = waiting();
        std::lock_guard<std::mutex> hold(w.lock);
        enqueue(w, in);
    }
    // Another SDL (1.2 over SDL 2) may filter on another thread than the reader's.
    platform::wake();
    return 0;
}

// Events pushed into SDL's queue (which the filter does not see) join the
// reader's own, in their order, behind what came before (reader only).
void take_pushed(waiting_events& w) {
    SDL_Event got[32];
    int n;
    while ((n = SDL_PeepEvents(got, 32, SDL_GETEVENT, SDL_ALLEVENTS)) > 0) {
        for (int i = 0; i < n; ++i) {
            const input in = translate(got[i]);
            if (in.kind == input::other) continue;
            {
                std::lock_guard<std::mutex> hold(w.lock);  // a filter on another thread may be noting too
                arrived(in);
            }
            if (in.kind == input::focus_lost) continue;
            w.taken.push_back(in);
        }
        w.taken_ticks.store(w.taken.ticks(), std::memory_order_relaxed);
        w.taken_size.store(static_cast<int>(w.taken.size()), std::memory_order_relaxed);
    }
}

SDL_TimerID timer_id = nullptr;

// Which timer may queue ticks, handed to each as its parameter. SDL lets a
// call of the callback that has begun finish after SDL_RemoveTimer returns;
// stopping moves this on under the queue's lock, so such a late tick is
// dropped instead of joining the queue behind what the program did after
// the stop (written by the reader, the lock held).
std::uintptr_t timer_generation = 0;

// Ticks pushed into SDL's queue by others: they count towards the cap.
int ticks_in_sdl() {
    SDL_Event pushed[max_waiting_ticks];
    return std::max(SDL_PeepEvents(pushed, max_waiting_ticks, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT)), 0);
}

// Every tick due by `now` joins, each with the time it was due, unless
// max_waiting_ticks wait already (the lock held). Whoever sees the clock
// pass a due time first queues it: SDL's timer, which rounds its periods
// and is late or early by up to 10 ms on classic SDL 1.2, or the reader,
// which sleeps until the next due time and pumps once a millisecond. True
// when any joined.
bool queue_due_ticks(waiting_events& w, long long now, int in_sdl) {
    bool any = false;
    w.ticks.take_due(now, [&](long long due) {
        if (ticks_waiting(w) + in_sdl >= max_waiting_ticks) return false;
        input tick;
        tick.kind = input::tick;
        tick.from_timer = true;
        tick.time = tick.at = due;
        const int before = w.coming_ticks;
        enqueue(w, tick);
        any = any || w.coming_ticks != before;
        return w.coming_ticks != before;
    });
    return any;
}

// SDL's timer fires as a wake-up only: the ticks due by then join, and it
// comes back when the next is due (a replay's virtual clock fires it there
// exactly). Runs on SDL's timer thread, or a replay's reader.
Uint32 timer_event(Uint32 interval, void* generation) {
    const int in_sdl = ticks_in_sdl();
    waiting_events& w = waiting();
    long long until_next;
    bool queued;
    {
        std::lock_guard<std::mutex> hold(w.lock);
        if (reinterpret_cast<std::uintptr_t>(generation) != timer_generation) return interval;  // stopped
        const long long now = wide_ticks();
        queued = queue_due_ticks(w, now, in_sdl);
        until_next = w.ticks.next() - now;
    }
    if (queued) platform::wake();
    return static_cast<Uint32>(std::min<long long>(std::max<long long>(until_next, 1), UINT32_MAX));
}

// How long the reader may sleep before the next tick is due: -1 for as
// long as it likes, 0 when one is due now.
int until_due_ms() {
    waiting_events& w = waiting();
    std::lock_guard<std::mutex> hold(w.lock);
    if (!w.ticks.running()) return -1;
    return static_cast<int>(std::min<long long>(std::max(w.ticks.next() - wide_ticks(), 0LL), INT_MAX));
}

// The reader sleeps until something comes: a tick or a signal (the
// platform's wake-up), or input on the X connection, and no longer than
// until the next tick is due. Under another video driver input
// is looked for every 10 ms, as SDL itself does. On X, and under the dummy
// driver (which has no input of its own: a replay's comes when SDL is
// pumped), a look every so often (10 ms after an event, up to 100 ms while
// nothing happens) is kept only as a safety net.
constexpr int driver_sleep_ms = 10, longest_sleep_ms = 100;

#if defined(_WIN32)
// The platform's sleep waits on the window's messages itself: nothing to
// find, and nothing to look at but them.
bool sleep_until_input(int& sleep_ms, bool&) {
    const int due = until_due_ms();
    const platform::slept s = platform::sleep(-1, due >= 0 ? std::min(sleep_ms, due) : sleep_ms);
    sleep_ms = s.anything ? driver_sleep_ms : std::min(2 * sleep_ms, longest_sleep_ms);
    return s.woken;
}
#else
struct window_system {
    SDL_Surface* for_surface = nullptr;
    bool known = false;
    bool quiet = false;  // nothing to look for but the X connection, if any
    Display* display = nullptr;
    int (*events_queued)(Display*, int) = nullptr;  // Xlib's XEventsQueued, if loaded
};

Display* x_display(window_system& ws) {
    SDL_Surface* now = SDL_GetVideoSurface();
    if (ws.known && now == ws.for_surface) return ws.display;
    ws.known = true;
    ws.for_surface = now;
    ws.display = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) ws.display = info.info.x11.display;
    char name[16] = "";
    ws.quiet = ws.display || (SDL_VideoDriverName(name, sizeof name) && std::strcmp(name, "dummy") == 0);
    if (ws.display && !ws.events_queued) {
        // Xlib as SDL loaded it; nothing is loaded here that SDL did not.
        if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
            void* f = dlsym(x11, "XEventsQueued");
            std::memcpy(&ws.events_queued, &f, sizeof f);
            dlclose(x11);
        }
    }
    return ws.display;
}

// `xlib_checked`: Xlib's own queue was looked at once in this wait already,
// so that events SDL leaves there cannot keep the reader from sleeping.
// True when the wake-up was found written. The display and Xlib's queue are
// found here, through SDL, which alone knows the window system; the
// platform's sleep takes the connection as one more thing to wait on, so that
// another system's platform waits on its own handles without knowing X.
bool sleep_until_input(int& sleep_ms, bool& xlib_checked) {
    static window_system ws;
    Display* x = x_display(ws);
    // Events that Xlib has read but SDL has not taken wake nothing: look at
    // them (this reads what the connection holds) before sleeping.
    if (x && ws.events_queued && !xlib_checked) {
        xlib_checked = true;
        if (ws.events_queued(x, QueuedAfterReading) > 0) return false;
    }
    const int most = ws.quiet ? sleep_ms : driver_sleep_ms, due = until_due_ms();
    const platform::slept s = platform::sleep(x ? ConnectionNumber(x) : -1, due >= 0 ? std::min(most, due) : most);
    sleep_ms = s.anything ? driver_sleep_ms : std::min(2 * sleep_ms, longest_sleep_ms);
    if (s.anything) xlib_checked = false;
    return s.woken;
}
#endif

}  // namespace

// SDL hears from the window system only when pumped: before the reader
// sleeps, whenever something new has come (a tick, so at least once a period
// for a program behind its timer) or a signal, and while events wait at
// least once a millisecond (looked at every few reads), so that a program
// behind its input still gets its keys. By SDL_GetTicks, so that under a
// replay's virtual clock SDL is pumped at the same reads every time.
constexpr int reads_between_pumps = 16;

namespace {

// Queues the ticks due (before the input that came since, which SDL tells
// only now), pumps SDL and takes in all that came, and the close a stop
// signal asks for (reader only).
void pump(waiting_events& w) {
    // Whether it runs is the reader's to change (timer_start and timer_stop).
    if (w.ticks.running()) {
        const int in_sdl = ticks_in_sdl();
        std::lock_guard<std::mutex> hold(w.lock);
        queue_due_ticks(w, wide_ticks(), in_sdl);
    }
    SDL_PumpEvents();
    take_coming(w);
    take_pushed(w);
    const Uint32 was = w.last_pump;
    w.last_pump = SDL_GetTicks();
    // The wide clock must be read at least once in every 2^31 ms of SDL's
    // count to see its wraps: here whenever its top two bits change.
    if ((was ^ w.last_pump) >> 30) wide_ticks();
    w.reads_since_pump = 0;
    w.looks_since_pump = 0;
    if (platform::stop_signal() && !w.stop_signal_taken) {
        w.stop_signal_taken = true;
        input close;
        close.kind = input::quit;
        close.at = wide_ticks();
        {
            std::lock_guard<std::mutex> hold(w.lock);
            enqueue(w, close);
        }
        take_coming(w);
    }
}

// Hands the reader the first event waiting (reader only).
bool take_first(waiting_events& w, input& in) {
    if (!w.taken.pop_front(in)) return false;
    w.taken_size.store(static_cast<int>(w.taken.size()), std::memory_order_relaxed);
    w.taken_ticks.store(w.taken.ticks(), std::memory_order_relaxed);
    platform::event_read(in.kind == input::quit);
    return true;
}

}  // namespace

namespace {

// Waits until an event comes or (with `until` at 0 or more) the clock
// reaches `until`, sleeping no further than that.
bool wait_for(waiting_events& w, input& in, long long until) {
    int sleep_ms = driver_sleep_ms;
    bool xlib_checked = false, woken = false;
    for (;;) {
        const bool empty = w.taken.empty();
        if (empty || w.coming_size.load(std::memory_order_relaxed) > 0 ||
            (platform::stop_signal() && !w.stop_signal_taken) ||
            (++w.reads_since_pump >= reads_between_pumps && SDL_GetTicks() != w.last_pump)) {
            // Before pumping: a wake-up that comes after this wakes the sleep below.
            if (empty && (woken || platform::wake_pending())) {
                platform::take_wakes();
                woken = false;
            }
            pump(w);
        } else if (w.reads_since_pump >= reads_between_pumps) {
            w.reads_since_pump = 0;
        }
        if (take_first(w, in)) return true;
        if (until >= 0) {
            const long long left = until - wide_ticks();
            if (left <= 0) return false;
            if (left < sleep_ms) sleep_ms = static_cast<int>(left);
        }
        woken = sleep_until_input(sleep_ms, xlib_checked);
    }
}

}  // namespace

bool wait(input& in) { return wait_for(waiting(), in, -1); }

bool wait_until(input& in, long long until) { return wait_for(waiting(), in, until < 0 ? 0 : until); }

// What came from other threads, and what was pushed into SDL's queue, is
// taken at once; SDL is pumped once a millisecond of SDL's clock, or after
// looks_between_pumps looks in the same millisecond: under a replay's clock,
// which stands still until the script moves it, that keeps the script
// playing, the same way every run. A wake-up left pending here is taken
// back by the next wait that sleeps.
void look() {
    waiting_events& w = waiting();
    if ((platform::stop_signal() && !w.stop_signal_taken) || SDL_GetTicks() != w.last_pump ||
        ++w.looks_since_pump >= looks_between_pumps) {
        pump(w);
        return;
    }
    if (w.coming_size.load(std::memory_order_relaxed) > 0) take_coming(w);
    take_pushed(w);
}

bool poll(input& in) {
    waiting_events& w = waiting();
    look();
    return take_first(w, in);
}

long long now() { return wide_ticks(); }

void timer_start(tick_period p) {
    waiting_events& w = waiting();
    long long first;
    {
        std::lock_guard<std::mutex> hold(w.lock);
        const long long now = wide_ticks();
        w.ticks.start(now, p);
        first = w.ticks.next() - now;
    }
    timer_id = SDL_AddTimer(static_cast<Uint32>(std::min<long long>(std::max(first, 1LL), UINT32_MAX)), timer_event,
                            reinterpret_cast<void*>(timer_generation));
}

void timer_stop() {
    waiting_events& w = waiting();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.ticks.stop();
        if (!timer_id) return;
        ++timer_generation;
    }
    SDL_RemoveTimer(timer_id);
    timer_id = nullptr;
}

int ticks_waiting() {
    const int in_sdl = ticks_in_sdl();
    waiting_events& w = waiting();
    std::lock_guard<std::mutex> hold(w.lock);
    return ticks_waiting(w) + in_sdl;
}

int events_waiting() {
    waiting_events& w = waiting();
    take_pushed(w);
    std::lock_guard<std::mutex> hold(w.lock);
    return static_cast<int>(w.coming.size() + w.taken.size());
}

void discard_waiting() {
    waiting_events& w = waiting();
    SDL_PumpEvents();
    take_pushed(w);
    take_coming(w);
    w.taken.clear();
    w.taken_size.store(0);
    w.taken_ticks.store(0);
}

namespace sdl {
void filter_events() { SDL_SetEventFilter(filter_event); }
}  // namespace sdl

}  // namespace backend
}  // namespace skorn
