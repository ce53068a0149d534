// backend_sdl.cpp - the library on SDL 1.2, for a desktop window. Here the
// surface handle is the SDL_Surface itself.
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

void start() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) std::exit(1);
    SDL_EnableUNICODE(1);
}

void shutdown() {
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
    return handle(SDL_SetVideoMode(w, h, 32, flags));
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
