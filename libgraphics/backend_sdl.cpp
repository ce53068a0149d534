// backend_sdl.cpp - the library on SDL 1.2, for a desktop window. Here the
// surface handle is the SDL_Surface itself.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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
// Freed at shutdown, not by a destructor of its own, so that a global's
// destructor may still copy.
SDL_Surface* kept_scratch = nullptr;

SDL_Surface* scratch(int w, int h) {
    if (!kept_scratch || kept_scratch->w < w || kept_scratch->h < h) {
        SDL_FreeSurface(kept_scratch);
        kept_scratch = SDL_CreateRGBSurface(0, w, h, 32, 0, 0, 0, 0);
    }
    return kept_scratch;
}

// Black pixels are left out exactly when the source asks for it.
void follow_switch(SDL_Surface* s, bool transparent) {
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    if (keyed != transparent || (transparent && s->format->colorkey != 0))
        SDL_SetColorKey(s, transparent ? SDL_SRCCOLORKEY : 0, 0);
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
}

void shutdown() {
    SDL_FreeSurface(kept_scratch);
    kept_scratch = nullptr;
    SDL_Quit();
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
            // 0666 as a new file would get it; the umask takes its share.
            f->fd = open(f->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    return keep;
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

SDL_TimerID timer_id = nullptr;

// Runs on SDL's timer thread: it only queues a tick with the time it fired.
// SDL's queue holds 127 events.
Uint32 timer_event(Uint32 interval, void*) {
    SDL_Event waiting[max_waiting_ticks];
    if (SDL_PeepEvents(waiting, max_waiting_ticks, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT)) >=
        max_waiting_ticks)
        return interval;
    SDL_Event tick{};
    tick.user.type = SDL_USEREVENT;
    tick.user.code = static_cast<int>(SDL_GetTicks());
    tick.user.data1 = tick.user.data2 = nullptr;
    SDL_PushEvent(&tick);
    return interval;
}

}  // namespace

bool wait(input& in) {
    SDL_Event se;
    if (!SDL_WaitEvent(&se)) return false;
    in = input{};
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
    return true;
}

void timer_start(int ms) { timer_id = SDL_AddTimer(static_cast<Uint32>(ms), timer_event, nullptr); }

void timer_stop() {
    if (!timer_id) return;
    SDL_RemoveTimer(timer_id);
    timer_id = nullptr;
}

}  // namespace backend
}  // namespace skorn
