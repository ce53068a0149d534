// backend_sdl.cpp - the library on SDL 1.2, for a desktop window. Here the
// surface handle is the SDL_Surface itself.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend.hpp"
#include "event_queue.hpp"
#include "file_read.hpp"
#include "keysyms.hpp"
#include "wide_clock.hpp"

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

}  // namespace

namespace {

int SDLCALL take_event(const SDL_Event* se);

// Written whenever something joins the library's queue from another thread
// (a tick) or a signal comes, so that a waiting reader wakes at once.
// A wake-up not yet taken back spares the next one its system call.
int wake_fd = -1;
std::atomic<bool> wake_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a lock-free flag, for the signal handler");

void wake() {
    if (wake_fd < 0 || wake_pending.exchange(true)) return;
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

// The process that started the library. A child forked from it shares its
// window's X connection, so it leaves the window and SDL alone, and it has
// no window of its own to close: a stop signal ends it at once (its grace
// timers were not inherited either).
pid_t starter = 0;

// The temporary file a save is writing, for the signal handler to remove
// before the signal ends the process (its name is set before the file is
// made, and the flag cleared once it is renamed or removed). Only the
// process that named it removes it: a child forked meanwhile holds a copy
// of the name.
char temp_name[PATH_MAX];
volatile sig_atomic_t temp_named = 0;
pid_t temp_owner = 0;

void remove_temp() {  // async-signal-safe
    if (temp_named && getpid() == temp_owner) unlink(temp_name);
}

// Ends the process as the signal would have without the library (from its
// handler: delivered with its default action once the handler returns).
void end_by(int sig) {
    remove_temp();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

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
    if (getpid() != starter) {
        end_by(sig);
    } else if (!stop_signal) {
        stop_signal = sig;
        read_at_last_look = events_read;
        give_grace(sig);
        wake();
    } else if (grace_over && !close_taken && events_read != read_at_last_look) {
        read_at_last_look = events_read;
        give_grace(sig);
    } else {
        end_by(sig);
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

namespace {

// Drivers that show no window: SDL 1.2's text-mode ones, which draw the
// window as letters in the terminal, and the offscreen one of SDL 1.2 over
// SDL 2. SDL falls back to them when there is no display; the library takes
// one only when SDL_VIDEODRIVER names it.
bool shows_no_window(const char* driver) {
    for (const char* name : {"aalib", "caca", "offscreen"})
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

// Starts SDL's video with the driver SDL would pick, less those above.
// Classic SDL 1.2 tries its drivers in a fixed order and would set up a
// text-mode one (and write to the terminal) before the library could look,
// so there the other drivers are named one by one, in SDL's own order.
// SDL 1.2 over SDL 2 (versions 1.2.50 on) has no text-mode driver: its
// choice is checked after the fact.
bool start_video() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (SDL_Linked_Version()->patch >= 50) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        char name[32] = "";
        if (!SDL_VideoDriverName(name, sizeof name) || !shows_no_window(name)) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no video device but the %s one, which shows nothing", name);
        return false;
    }
    const std::string before = asked ? asked : "";
    std::string reason;
    bool started = false;
    // (No "dga": it needs the X display that "x11" could not open.)
    for (const char* driver : {"Quartz", "x11", "nanox", "qtopia", "wscons", "fbcon", "directfb", "ps2gs", "ps3",
                               "ggi", "vgl", "svgalib", "windib", "directx", "bwindow"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (started) break;
        if (reason.empty()) reason = SDL_GetError();  // the first driver's, X11's
    }
    if (asked) setenv("SDL_VIDEODRIVER", before.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
    if (!started) SDL_SetError("%s", reason.c_str());
    return started;
}

}  // namespace

// The one failure that ends a program, so the one the library tells of.
void start() {
    starter = getpid();
    if (wake_fd < 0) wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    catch_stop_signals();  // before SDL looks for handlers of its own
    // SDL 2 drops a click that comes within 10 ms of the window taking the
    // focus (as when the pointer enters it and clicks at once), taking it
    // for a click meant only to focus; classic SDL 1.2 and the page keep
    // every click, so the library asks SDL 2 to as well. A user's own
    // setting stands.
    setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 0);
    if (SDL_Init(SDL_INIT_TIMER) < 0 || !start_video()) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const char* display = std::getenv("DISPLAY");
        if (asked && *asked)
            std::fprintf(stderr,
                         "skorn: SDL cannot start its video driver \"%s\" (named in SDL_VIDEODRIVER): %s; "
                         "unset SDL_VIDEODRIVER, or set it to dummy to run without a window\n",
                         asked, SDL_GetError());
        else
            std::fprintf(stderr,
                         "skorn: SDL cannot start: %s (%s%s); set DISPLAY to a running X display, "
                         "or SDL_VIDEODRIVER=dummy to run without a window\n",
                         SDL_GetError(), display && *display ? "on DISPLAY=" : "DISPLAY is not set",
                         display && *display ? display : "");
        SDL_Quit();
        std::exit(1);
    }
    SDL_EnableUNICODE(1);
    SDL_SetEventFilter(take_event);
}

namespace {
bool ended = false;  // SDL has been shut down: no surface may reach it any more
}  // namespace

bool started_here() { return getpid() == starter; }

void shutdown() {
    remove_temp();  // the process ends in the middle of a save (from another thread)
    if (!started_here()) return;
    SDL_Quit();
    ended = true;
    release_stop_signals();
}

// ---- surfaces ------------------------------------------------------------

surface* create(int w, int h) { return handle(SDL_CreateRGBSurface(SDL_SRCCOLORKEY, w, h, 32, 0, 0, 0, 0)); }

// After SDL's end a surface it made for hardware would be handed back to a
// video driver that is gone: that one is left, the rest are plain memory.
void release(surface* s) {
    if (!ended || !(sdl(s)->flags & SDL_HWSURFACE)) SDL_FreeSurface(sdl(s));
}

bool shape(surface* s, int& w, int& h) {
    w = sdl(s)->w;
    h = sdl(s)->h;
    return sdl(s)->format->BytesPerPixel == 4;
}

bool pixels(surface* s, std::uint32_t*& first, std::ptrdiff_t& stride, bool& locked) {
    SDL_Surface* q = sdl(s);
    if (SDL_MUSTLOCK(q)) {
        if (ended || SDL_LockSurface(q) != 0) return false;  // locking asks the driver
        locked = true;
    }
    first = static_cast<std::uint32_t*>(q->pixels);
    stride = q->pitch / 4;
    return true;
}

void unlock(surface* s) {
    if (!ended) SDL_UnlockSurface(sdl(s));
}

// ---- files ----------------------------------------------------------------------

// Written beside the named file under a name of its own, then renamed over
// it: a rename replaces a file whole, so the old one stays until the new
// one is all there (and on the disk: fsync reports what writing left unsaid).
struct file {
    int fd = -1;
    std::string temp;    // the file being written
    std::string target;  // what it becomes
};

file* file_begin(const std::string& name, std::size_t) {
    try {
        // A link is followed: the picture goes where it points, the link stays.
        std::string target = name;
        struct stat st {};
        if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            char* real = realpath(name.c_str(), nullptr);
            if (!real) return nullptr;
            target = real;
            std::free(real);
        }
        const bool exists = stat(target.c_str(), &st) == 0;
        if (exists && (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0)) return nullptr;
        if (!exists && errno != ENOENT) return nullptr;
        const std::size_t slash = target.rfind('/');
        if (target.empty() || slash == target.size() - 1) return nullptr;
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);

        auto f = std::make_unique<file>();
        f->target = target;
        static unsigned serial = 0;
        for (int tries = 0; f->fd < 0 && tries < 100; ++tries) {
            f->temp = folder + "/.skorn-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
            // Named for the signal handler before the file exists, so that no
            // moment has it there unnamed (a name too long for open fails).
            temp_named = 0;
            if (f->temp.size() >= sizeof temp_name) return nullptr;
            std::memcpy(temp_name, f->temp.c_str(), f->temp.size() + 1);
            temp_owner = getpid();
            temp_named = 1;
            // 0666 as a new file would get it; the umask takes its share.
            f->fd = open(f->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (f->fd < 0) temp_named = 0;  // not ours: someone else's file by that name
            if (f->fd < 0 && errno != EEXIST) return nullptr;
        }
        if (f->fd < 0) return nullptr;
        if (exists) {
            // The new file keeps the old one's permissions and, where allowed, its owner.
            if (fchown(f->fd, st.st_uid, st.st_gid) != 0) {
                // Only root may give a file away; anyone else's copy is theirs.
            }
            fchmod(f->fd, st.st_mode & 07777);
        }
        return f.release();
    } catch (...) {  // out of memory for a name
        return nullptr;
    }
}

bool file_write(file* f, const unsigned char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = write(f->fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool file_end(file* f, bool keep) {
    const std::unique_ptr<file> gone(f);
    keep = keep && fsync(f->fd) == 0;
    keep = close(f->fd) == 0 && keep;
    keep = keep && rename(f->temp.c_str(), f->target.c_str()) == 0;
    if (!keep) unlink(f->temp.c_str());
    temp_named = 0;  // only now: a signal before this finds the name gone, or removes it
    return keep;
}

bool file_read(const std::string& name, wanted_bytes wanted, std::vector<unsigned char>& bytes) {
    return posix::read_wanted(name, wanted, bytes);
}

// ---- the window ---------------------------------------------------------------

surface* open_window(int w, int h, bool fullscreen) {
    const Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : 0);
    return handle(SDL_SetVideoMode(w, h, 32, flags));
}

bool is_window(surface* s) { return sdl(s) == SDL_GetVideoSurface(); }

void present(surface* s) { SDL_Flip(sdl(s)); }

// SDL keeps the caption for windows opened later; the program's name is its
// file's, without the folder, as the shell shows it.
void title(const char* t) {
    const char* name = t ? t : program_invocation_short_name;
    SDL_WM_SetCaption(name, name);
}

// ---- input and the timer ---------------------------------------------------------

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
    event_ring coming;          // (the lock held)
    int coming_ticks = 0;       // of them (the lock held)
    std::atomic<int> coming_size{0};
    event_queue taken;          // (reader only)
    std::atomic<int> taken_size{0}, taken_ticks{0};  // written by the reader only
    Uint32 last_look = 0;       // when the reader last pumped SDL (reader only)
    int reads_since_look = 0;   // (reader only)
    int looks_since_pump = 0;   // by look(), in the same millisecond (reader only)
    bool stop_signal_taken = false;  // (reader only)
};

waiting_events& waiting() {
    static waiting_events* w = new waiting_events;
    return *w;
}

// Takes one event in, the lock held. Ticks are capped by the timer itself; a
// motion that finds the queue long and a motion at its end only moves that
// one; keys, buttons and the close are always kept, up to a bound no program
// that reads its events comes near.
void keep(waiting_events& w, const input& in) {
    arrived(in);
    const std::size_t size = w.coming.size() + static_cast<std::size_t>(w.taken_size.load(std::memory_order_relaxed));
    switch (in.kind) {
        case input::other:
        case input::focus_lost:
            return;
        case input::quit:
            break;
        case input::motion:
            if (size >= static_cast<std::size_t>(long_queue) && !w.coming.empty() &&
                w.coming.back().kind == input::motion) {
                w.coming.back().x = in.x;
                w.coming.back().y = in.y;
                return;
            }
            [[fallthrough]];
        default:
            if (size >= static_cast<std::size_t>(most_waiting)) return;
            break;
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

int ticks_waiting(waiting_events& w) {
    return w.coming_ticks + w.taken_ticks.load(std::memory_order_relaxed);  // the lock held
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
            // The keys SDL has no symbol for all come as 0: their scancodes
            // tell them apart (and SDL's symbol does for every other key).
            if (in.sym == 0) in.scancode = se.key.keysym.scancode;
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
        case SDL_ACTIVEEVENT:
            // The window no longer gets the keyboard (or is iconified): the
            // releases of what was held will not come to it.
            if (!se.active.gain && (se.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)))
                in.kind = input::focus_lost;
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

// The library's clock: SDL's, which starts again after 49.7 days, going on.
long long wide_ticks() {
    static wide_clock clock;
    return clock.read(SDL_GetTicks());
}

// Runs on SDL's timer thread: it only queues a tick with the time it fired,
// unless max_waiting_ticks wait already (pushed ticks in SDL's queue count).
Uint32 timer_event(Uint32 interval, void* generation) {
    SDL_Event pushed[max_waiting_ticks];
    const int in_sdl = SDL_PeepEvents(pushed, max_waiting_ticks, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
    input tick;
    tick.kind = input::tick;
    tick.from_timer = true;
    tick.time = wide_ticks();
    waiting_events& w = waiting();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        if (reinterpret_cast<std::uintptr_t>(generation) != timer_generation) return interval;  // stopped
        if (ticks_waiting(w) + std::max(in_sdl, 0) >= max_waiting_ticks) return interval;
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

// Takes back the wake-ups already given, before looking at the queue.
void clear_wake() {
    wake_pending.store(false);
    std::uint64_t count;
    if (wake_fd >= 0) {
        const ssize_t done = read(wake_fd, &count, sizeof count);
        (void)done;  // nothing to take: nothing woke
    }
}

}  // namespace

// SDL hears from the window system only when pumped: before the reader
// sleeps, whenever something new has come (a tick, so at least once a period
// for a program behind its timer) or a signal, and while events wait at
// least once a millisecond (looked at every few reads), so that a program
// behind its input still gets its keys. By SDL_GetTicks, so that under a
// replay's virtual clock SDL is pumped at the same reads every time.
constexpr int reads_between_looks = 16;

namespace {

// Pumps SDL and takes in all that came, and the close a stop signal asks for
// (reader only).
void let_in(waiting_events& w) {
    SDL_PumpEvents();
    take_coming(w);
    take_pushed(w);
    const Uint32 was = w.last_look;
    w.last_look = SDL_GetTicks();
    // The wide clock must be read at least once in every 2^31 ms of SDL's
    // count to see its wraps: here whenever its top two bits change.
    if ((was ^ w.last_look) >> 30) wide_ticks();
    w.reads_since_look = 0;
    w.looks_since_pump = 0;
    if (stop_signal && !w.stop_signal_taken) {
        w.stop_signal_taken = true;
        input close;
        close.kind = input::quit;
        {
            std::lock_guard<std::mutex> hold(w.lock);
            keep(w, close);
        }
        take_coming(w);
    }
}

// Hands the reader the first event waiting (reader only).
bool take_first(waiting_events& w, input& in) {
    if (!w.taken.pop_front(in)) return false;
    w.taken_size.store(static_cast<int>(w.taken.size()), std::memory_order_relaxed);
    w.taken_ticks.store(w.taken.ticks(), std::memory_order_relaxed);
    events_read = events_read + 1;
    if (in.kind == input::quit && stop_signal && !close_taken) {
        close_taken = 1;
        give_grace(stop_signal);  // a second from now to end
    }
    return true;
}

}  // namespace

bool wait(input& in) {
    waiting_events& w = waiting();
    int look_ms = driver_look_ms;
    bool xlib_looked = false, woken = false;
    for (;;) {
        const bool empty = w.taken.empty();
        if (empty || w.coming_size.load(std::memory_order_relaxed) > 0 || (stop_signal && !w.stop_signal_taken) ||
            (++w.reads_since_look >= reads_between_looks && SDL_GetTicks() != w.last_look)) {
            // Before looking: a wake-up that comes after this wakes the sleep below.
            if (empty && (woken || wake_pending.load())) {
                clear_wake();
                woken = false;
            }
            let_in(w);
        } else if (w.reads_since_look >= reads_between_looks) {
            w.reads_since_look = 0;
        }
        if (take_first(w, in)) return true;
        woken = sleep_until_something_comes(look_ms, xlib_looked);
    }
}

// What came from other threads, and what was pushed into SDL's queue, is
// taken at once; SDL is pumped once a millisecond of SDL's clock, or after
// looks_between_pumps looks in the same millisecond: under a replay's clock,
// which stands still until the script moves it, that keeps the script
// playing, the same way every run. A wake-up left pending here is taken
// back by the next wait that sleeps.
void look() {
    waiting_events& w = waiting();
    if ((stop_signal && !w.stop_signal_taken) || SDL_GetTicks() != w.last_look ||
        ++w.looks_since_pump >= looks_between_pumps) {
        let_in(w);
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

void timer_start(int ms) {
    timer_id = SDL_AddTimer(static_cast<Uint32>(ms), timer_event, reinterpret_cast<void*>(timer_generation));
}

void timer_stop() {
    if (!timer_id) return;
    {
        waiting_events& w = waiting();
        std::lock_guard<std::mutex> hold(w.lock);
        ++timer_generation;
    }
    SDL_RemoveTimer(timer_id);
    timer_id = nullptr;
}

int ticks_waiting() {
    SDL_Event pushed[max_waiting_ticks];
    const int in_sdl = SDL_PeepEvents(pushed, max_waiting_ticks, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
    waiting_events& w = waiting();
    std::lock_guard<std::mutex> hold(w.lock);
    return ticks_waiting(w) + std::max(in_sdl, 0);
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

}  // namespace backend
}  // namespace skorn
