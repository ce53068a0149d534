// backend_sdl.cpp - the library on SDL 1.2, for a desktop window. Here the
// surface handle is the SDL_Surface itself.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "backend.hpp"
#include "keysyms.hpp"

namespace skorn {
namespace backend {

namespace {

SDL_Surface* sdl(surface* s) { return reinterpret_cast<SDL_Surface*>(s); }
surface* handle(SDL_Surface* s) { return reinterpret_cast<surface*>(s); }

// The key tables speak SDL 1.2's numbers; these are they.
constexpr bool same(int ours, int sdls) { return ours == sdls; }
static_assert(same(keysym::del, SDLK_DELETE) && same(keysym::world_0, SDLK_WORLD_0) && same(keysym::kp0, SDLK_KP0) &&
                  same(keysym::kp_equals, SDLK_KP_EQUALS) && same(keysym::up, SDLK_UP) &&
                  same(keysym::left, SDLK_LEFT) && same(keysym::pagedown, SDLK_PAGEDOWN) &&
                  same(keysym::f1, SDLK_F1) && same(keysym::f15, SDLK_F15) && same(keysym::numlock, SDLK_NUMLOCK) &&
                  same(keysym::rshift, SDLK_RSHIFT) && same(keysym::lalt, SDLK_LALT) &&
                  same(keysym::lsuper, SDLK_LSUPER) && same(keysym::rsuper, SDLK_RSUPER) &&
                  same(keysym::menu, SDLK_MENU) && same(keysym::pause, SDLK_PAUSE),
              "keysyms.hpp holds SDL 1.2's key numbers");

// Only for rectangles already clipped to a surface, whose numbers fit.
SDL_Rect sdl_rect(rect r) {
    SDL_Rect s;
    s.x = static_cast<Sint16>(r.x);
    s.y = static_cast<Sint16>(r.y);
    s.w = static_cast<Uint16>(r.w);
    s.h = static_cast<Uint16>(r.h);
    return s;
}

// A surface of at least w x h for copies within one surface, kept from one
// copy to the next so that drawing allocates nothing while the blocks fit. A
// block that does not fit gets one of its own size: growing to the widest
// block ever copied by the tallest would reach 16383 x 32767 pixels (2 GB).
SDL_Surface* scratch(int w, int h) {
    static std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> kept(nullptr, SDL_FreeSurface);
    if (!kept || kept->w < w || kept->h < h) kept.reset(SDL_CreateRGBSurface(0, w, h, 32, 0, 0, 0, 0));
    return kept.get();
}

// Black pixels are left out exactly when the source asks for it.
void follow_switch(SDL_Surface* s, bool transparent) {
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    if (keyed != transparent || (transparent && s->format->colorkey != 0))
        SDL_SetColorKey(s, transparent ? SDL_SRCCOLORKEY : 0, 0);
}

}  // namespace

namespace {

int SDLCALL take_event(const SDL_Event* se);

// Written whenever something joins the library's queue from another thread
// (a tick) or a signal comes, so that a waiting reader wakes at once.
int wake_fd = -1;

void wake() {
    if (wake_fd < 0) return;
    const std::uint64_t one = 1;
    const ssize_t done = write(wake_fd, &one, sizeof one);  // async-signal-safe
    (void)done;  // a full counter wakes the reader all the same
}

// SIGINT and SIGTERM. SDL would turn them into a close, which a program that
// never reads its events, or reads on after the close, never acts on: so the
// library takes them itself. The first becomes the window's close, queued
// behind what came before it. The program then has a second to take it, and
// a second after that to end; a program still reading its way through the
// events before the close gets another second each time. After that, or at
// a second signal, the signal ends it as it would have without the library.
constexpr int stop_signals[] = {SIGINT, SIGTERM};
constexpr long grace_seconds = 1;
volatile sig_atomic_t stop_signal = 0;   // the first one that came
volatile sig_atomic_t events_read = 0;   // by the program, counted as it reads
volatile sig_atomic_t close_taken = 0;   // the program has read the close
sig_atomic_t read_at_last_look = 0;      // (the handler's own)
timer_t grace[2];                        // sends its signal again when the grace is over
bool grace_made[2], caught[2];

int index_of(int sig) { return sig == SIGINT ? 0 : 1; }

void give_grace(int sig) {
    const int i = index_of(sig);
    if (!grace_made[i]) return;
    itimerspec once{};
    once.it_value.tv_sec = grace_seconds;
    timer_settime(grace[i], 0, &once, nullptr);
}

void on_stop_signal(int sig, siginfo_t* info, void*) {
    const int saved = errno;
    const bool grace_over = info && info->si_code == SI_TIMER;
    if (!stop_signal) {
        stop_signal = sig;
        read_at_last_look = events_read;
        give_grace(sig);
        wake();
    } else if (grace_over && !close_taken && events_read != read_at_last_look) {
        read_at_last_look = events_read;
        give_grace(sig);
    } else {
        // Delivered with its default action once this handler returns.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
        raise(sig);
    }
    errno = saved;
}

// Only where nothing else has a say: a signal ignored or caught before the
// library started stays so (SDL does the same).
void catch_stop_signals() {
    for (int i = 0; i < 2; ++i) {
        const int sig = stop_signals[i];
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) != 0 || (was.sa_flags & SA_SIGINFO) || was.sa_handler != SIG_DFL) continue;
        sigevent again{};
        again.sigev_notify = SIGEV_SIGNAL;
        again.sigev_signo = sig;
        grace_made[i] = timer_create(CLOCK_MONOTONIC, &again, &grace[i]) == 0;
        struct sigaction mine {};
        mine.sa_sigaction = on_stop_signal;
        sigemptyset(&mine.sa_mask);
        mine.sa_flags = SA_RESTART | SA_SIGINFO;
        caught[i] = sigaction(sig, &mine, nullptr) == 0;
    }
}

void release_stop_signals() {
    for (int i = 0; i < 2; ++i) {
        if (grace_made[i]) timer_delete(grace[i]);
        grace_made[i] = false;
        if (!caught[i]) continue;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(stop_signals[i], &dfl, nullptr);
        caught[i] = false;
    }
}

}  // namespace

void start() {
    if (wake_fd < 0) wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    catch_stop_signals();  // before SDL looks for handlers of its own
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) std::exit(1);
    SDL_EnableUNICODE(1);
    SDL_SetEventFilter(take_event);
}

void shutdown() {
    SDL_Quit();
    release_stop_signals();
}

// ---- surfaces ------------------------------------------------------------

surface* create(int w, int h) { return handle(SDL_CreateRGBSurface(SDL_SRCCOLORKEY, w, h, 32, 0, 0, 0, 0)); }

void release(surface* s) { SDL_FreeSurface(sdl(s)); }

bool shape(surface* s, int& w, int& h) {
    w = sdl(s)->w;
    h = sdl(s)->h;
    return sdl(s)->format->BytesPerPixel == 4;
}

bool pixels(surface* s, std::uint32_t*& first, std::ptrdiff_t& stride, bool& locked) {
    SDL_Surface* q = sdl(s);
    if (SDL_MUSTLOCK(q)) {
        if (SDL_LockSurface(q) != 0) return false;
        locked = true;
    }
    first = static_cast<std::uint32_t*>(q->pixels);
    stride = q->pitch / 4;
    return true;
}

void unlock(surface* s) { SDL_UnlockSurface(sdl(s)); }

void fill(surface* s, rect r, std::uint32_t colour) {
    SDL_Rect q = sdl_rect(r);
    SDL_FillRect(sdl(s), &q, colour);
}

void copy(surface* from, rect r, surface* to, int x, int y, bool leave_black) {
    SDL_Rect sr = sdl_rect(r), dr = sdl_rect({x, y, r.w, r.h});
    if (from != to) {
        follow_switch(sdl(from), leave_black);
        SDL_UpperBlit(sdl(from), &sr, sdl(to), &dr);
        return;
    }
    // A copy within one surface goes through a scratch surface, since SDL's
    // copy makes no promise for overlapping blocks.
    SDL_Surface* tmp = scratch(sr.w, sr.h);
    if (!tmp) return;
    SDL_Rect block{0, 0, sr.w, sr.h};
    follow_switch(sdl(from), false);
    SDL_UpperBlit(sdl(from), &sr, tmp, nullptr);
    follow_switch(tmp, leave_black);
    SDL_UpperBlit(tmp, &block, sdl(to), &dr);
}

bool save(surface* s, const std::string& file) {
    SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
    if (!out) return false;
    // The colour key is for stamping only (each stamp sets it again). SDL 1.2
    // over SDL 2 writes a keyed surface as 32 bits with black fully transparent.
    follow_switch(sdl(s), false);
    return SDL_SaveBMP_RW(sdl(s), out, 1) == 0;
}

// ---- the window ---------------------------------------------------------------

surface* open_window(int w, int h, bool fullscreen) {
    const Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : 0);
    SDL_Surface* s = SDL_SetVideoMode(w, h, 32, flags);
    // A window opens black, but SDL 1.2 over SDL 2 hands out a new size's
    // pixels uncleared (whatever that memory last held).
    if (s) SDL_FillRect(s, nullptr, 0);
    return handle(s);
}

bool is_window(surface* s) { return sdl(s) == SDL_GetVideoSurface(); }

void present(surface* s) { SDL_Flip(sdl(s)); }

// ---- input and the timer ---------------------------------------------------------

namespace {

// Everything the reader has not taken yet, in the order it came: what SDL's
// drivers report (taken from them through an event filter as they pump, so
// that SDL's own queue of 127 never fills), the timer's ticks, and events
// pushed into SDL's queue by anyone else. Only the reader and the timer
// thread touch it. Never freed: SDL's timer thread may still run while
// static objects are destroyed at exit.
struct waiting_events {
    std::mutex lock;
    std::deque<input> queue;
    int ticks = 0;          // of them
    Uint32 last_look = 0;   // when the reader last pumped SDL (reader only)
    bool looked = false;
    bool stop_signal_taken = false;  // (reader only)
};

waiting_events& waiting() {
    static waiting_events* w = new waiting_events;
    return *w;
}

// Takes one event into the queue, the lock held. Ticks are capped by the
// timer itself; a motion that finds the queue long and a motion at its end
// only moves that one; keys, buttons and the close are always kept, up to a
// bound no program that reads its events comes near.
void keep(waiting_events& w, const input& in) {
    switch (in.kind) {
        case input::other:
            return;
        case input::quit:
            break;
        case input::motion:
            if (w.queue.size() >= static_cast<std::size_t>(long_queue) && w.queue.back().kind == input::motion) {
                w.queue.back().x = in.x;
                w.queue.back().y = in.y;
                return;
            }
            [[fallthrough]];
        default:
            if (w.queue.size() >= static_cast<std::size_t>(most_waiting)) return;
            break;
    }
    if (in.kind == input::tick) ++w.ticks;
    w.queue.push_back(in);
}

input translate(const SDL_Event& se) {
    input in;
    switch (se.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A pushed event may carry any number as its key, even one
            // SDLKey cannot hold, so it is read as a plain number.
            static_assert(sizeof in.sym == sizeof se.key.keysym.sym, "SDLKey is an int's size");
            std::memcpy(&in.sym, &se.key.keysym.sym, sizeof in.sym);
            in.kind = input::key;
            in.unicode = se.key.keysym.unicode;
            in.pressed = se.type != SDL_KEYUP;
            break;
        case SDL_MOUSEMOTION:
            in.kind = input::motion;
            in.x = se.motion.x;
            in.y = se.motion.y;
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
        default:
            break;  // not an event the library reports
    }
    return in;
}

// SDL's event filter: every event its drivers report comes here as they pump,
// and none goes on into SDL's queue.
int SDLCALL take_event(const SDL_Event* se) {
    const input in = translate(*se);
    if (in.kind != input::other) {
        waiting_events& w = waiting();
        std::lock_guard<std::mutex> hold(w.lock);
        keep(w, in);
    }
    // Another SDL (1.2 over SDL 2) may filter on another thread than the reader's.
    wake();
    return 0;
}

// Events pushed into SDL's queue (which the filter does not see) join the
// library's queue, in their order.
void take_pushed(waiting_events& w) {
    SDL_Event got[32];
    int n;
    while ((n = SDL_PeepEvents(got, 32, SDL_GETEVENT, SDL_ALLEVENTS)) > 0) {
        std::lock_guard<std::mutex> hold(w.lock);
        for (int i = 0; i < n; ++i) keep(w, translate(got[i]));
    }
}

SDL_TimerID timer_id = nullptr;

// Runs on SDL's timer thread: it only queues a tick with the time it fired,
// unless max_waiting_ticks wait already (pushed ticks in SDL's queue count).
Uint32 timer_event(Uint32 interval, void*) {
    SDL_Event pushed[max_waiting_ticks];
    const int in_sdl = SDL_PeepEvents(pushed, max_waiting_ticks, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
    input tick;
    tick.kind = input::tick;
    tick.time = static_cast<int>(SDL_GetTicks());
    waiting_events& w = waiting();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        if (w.ticks + std::max(in_sdl, 0) >= max_waiting_ticks) return interval;
        keep(w, tick);
    }
    wake();
    return interval;
}

// The reader sleeps until something comes: a tick or a signal (the wake
// counter), or input on the X connection. Under another video driver input
// is looked for every 10 ms, as SDL itself does. On X, and under the dummy
// driver (which has no input of its own: a replay's comes when SDL is
// pumped), a look every so often (10 ms after an event, up to 100 ms while
// nothing happens) is kept only as a safety net.
constexpr int driver_look_ms = 10, longest_look_ms = 100;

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

// `xlib_looked`: Xlib's own queue was looked at once in this wait already,
// so that events SDL leaves there cannot keep the reader from sleeping.
// True when the wake counter was found written.
bool sleep_until_something_comes(int& look_ms, bool& xlib_looked) {
    static window_system ws;
    Display* x = x_display(ws);
    // Events that Xlib has read but SDL has not taken wake nothing: look at
    // them (this reads what the connection holds) before sleeping.
    if (x && ws.events_queued && !xlib_looked) {
        xlib_looked = true;
        if (ws.events_queued(x, QueuedAfterReading) > 0) return false;
    }
    pollfd fds[2];
    nfds_t n = 0;
    if (wake_fd >= 0) fds[n++] = {wake_fd, POLLIN, 0};
    if (x) fds[n++] = {ConnectionNumber(x), POLLIN, 0};
    const int got = poll(fds, n, ws.quiet ? look_ms : driver_look_ms);
    look_ms = got > 0 ? driver_look_ms : std::min(2 * look_ms, longest_look_ms);
    if (got > 0) xlib_looked = false;
    return got > 0 && wake_fd >= 0 && (fds[0].revents & POLLIN);
}

// Takes back the wake-ups already seen, before looking at the queue.
void clear_wake() {
    std::uint64_t count;
    if (wake_fd >= 0) {
        const ssize_t done = read(wake_fd, &count, sizeof count);
        (void)done;  // nothing to take: nothing woke
    }
}

}  // namespace

bool wait(input& in) {
    waiting_events& w = waiting();
    int look_ms = driver_look_ms;
    bool xlib_looked = false, woken = true;
    for (;;) {
        bool empty;
        {
            std::lock_guard<std::mutex> hold(w.lock);
            empty = w.queue.empty();
        }
        // Before looking: a wake-up that comes after this wakes the sleep below.
        if (empty && woken) {
            clear_wake();
            woken = false;
        }
        // SDL hears from the window system only when pumped: always before
        // a wait, and at least once a millisecond while events are waiting,
        // so that a program behind its timer still gets its keys.
        const Uint32 now = SDL_GetTicks();
        if (empty || !w.looked || now != w.last_look) {
            SDL_PumpEvents();
            take_pushed(w);
            w.last_look = SDL_GetTicks();
            w.looked = true;
        }
        if (stop_signal && !w.stop_signal_taken) {
            w.stop_signal_taken = true;
            input close;
            close.kind = input::quit;
            std::lock_guard<std::mutex> hold(w.lock);
            keep(w, close);
        }
        {
            std::lock_guard<std::mutex> hold(w.lock);
            if (!w.queue.empty()) {
                in = w.queue.front();
                w.queue.pop_front();
                if (in.kind == input::tick) --w.ticks;
                events_read = events_read + 1;
                if (in.kind == input::quit && stop_signal && !close_taken) {
                    close_taken = 1;
                    give_grace(stop_signal);  // a second from now to end
                }
                return true;
            }
        }
        woken = sleep_until_something_comes(look_ms, xlib_looked);
    }
}

void timer_start(int ms) { timer_id = SDL_AddTimer(static_cast<Uint32>(ms), timer_event, nullptr); }

void timer_stop() {
    if (!timer_id) return;
    SDL_RemoveTimer(timer_id);
    timer_id = nullptr;
}

int ticks_waiting() {
    SDL_Event pushed[max_waiting_ticks];
    const int in_sdl = SDL_PeepEvents(pushed, max_waiting_ticks, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
    waiting_events& w = waiting();
    std::lock_guard<std::mutex> hold(w.lock);
    return w.ticks + std::max(in_sdl, 0);
}

int events_waiting() {
    waiting_events& w = waiting();
    take_pushed(w);
    std::lock_guard<std::mutex> hold(w.lock);
    return static_cast<int>(w.queue.size());
}

void discard_waiting() {
    waiting_events& w = waiting();
    SDL_PumpEvents();
    take_pushed(w);
    std::lock_guard<std::mutex> hold(w.lock);
    w.queue.clear();
    w.ticks = 0;
}

}  // namespace backend
}  // namespace skorn
