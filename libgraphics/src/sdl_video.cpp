// sdl_video.cpp - the desktop backend's SDL 1.2 itself: its start (the video
// driver chosen) and shutdown, surfaces, the window, its title and present,
// and files through the platform layer. Input is in sdl_events.cpp.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend.hpp"
#include "platform.hpp"
#include "sdl.hpp"

namespace skorn {
namespace backend {

using sdl::handle;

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
    for (const char* driver : {"Quartz", "x11", "nanox", "qtopia", "wscons", "fbcon", "directfb", "ps2gs", "ps3", "ggi",
                               "vgl", "svgalib", "windib", "directx", "bwindow"}) {
        platform::set_env("SDL_VIDEODRIVER", driver, true);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (started) break;
        if (reason.empty()) reason = SDL_GetError();  // the first driver's, X11's
    }
    if (asked)
        platform::set_env("SDL_VIDEODRIVER", before.c_str(), true);
    else
        platform::unset_env("SDL_VIDEODRIVER");
    if (!started) SDL_SetError("%s", reason.c_str());
    return started;
}

bool ended = false;  // SDL has been shut down: no surface may reach it any more

}  // namespace

// The one failure that ends a program, so the one the library tells of.
void start() {
    platform::start();  // before SDL looks for signal handlers of its own
    // SDL 2 drops a click that comes within 10 ms of the window taking the
    // focus (as when the pointer enters it and clicks at once), taking it
    // for a click meant only to focus; classic SDL 1.2 and the page keep
    // every click, so the library asks SDL 2 to as well. A user's own
    // setting stands.
    platform::set_env("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", false);
    if (SDL_Init(SDL_INIT_TIMER) < 0 || !start_video()) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const char* display = std::getenv("DISPLAY");
        if (asked && *asked)
            std::fprintf(stderr,
                         "skorn: SDL cannot start its video driver \"%s\" (named in SDL_VIDEODRIVER): %s; "
                         "unset SDL_VIDEODRIVER, or set it to dummy to run without a window\n",
                         asked, SDL_GetError());
        else
#if defined(_WIN32)
            // No DISPLAY here: a window needs the desktop the user is logged in to.
            std::fprintf(stderr,
                         "skorn: SDL cannot start: %s; run the program on the desktop you are logged in to "
                         "(not from a service or a remote shell), or set SDL_VIDEODRIVER=dummy to run without "
                         "a window\n",
                         SDL_GetError());
        (void)display;
#else
            std::fprintf(stderr,
                         "skorn: SDL cannot start: %s (%s%s); set DISPLAY to a running X display, "
                         "or SDL_VIDEODRIVER=dummy to run without a window\n",
                         SDL_GetError(), display && *display ? "on DISPLAY=" : "DISPLAY is not set",
                         display && *display ? display : "");
#endif
        SDL_Quit();
        std::exit(1);
    }
    SDL_EnableUNICODE(1);
    sdl::filter_events();
}

bool started_here() { return platform::in_starting_process(); }

void shutdown() {
    platform::remove_unfinished();  // the process ends in the middle of a save (from another thread)
    if (!started_here()) return;
    audio_close();  // its thread stops asking the mixer before anything else goes
    SDL_Quit();
    ended = true;
    platform::stop();
}

// ---- surfaces ------------------------------------------------------------

surface* create(int w, int h) { return handle(SDL_CreateRGBSurface(SDL_SRCCOLORKEY, w, h, 32, 0, 0, 0, 0)); }

// After SDL's end a surface it made for hardware would be handed back to a
// video driver that is gone: that one is left, the rest are plain memory.
void release(surface* s) {
    if (!ended || !(sdl::of(s)->flags & SDL_HWSURFACE)) SDL_FreeSurface(sdl::of(s));
}

bool shape(surface* s, int& w, int& h) {
    w = sdl::of(s)->w;
    h = sdl::of(s)->h;
    return sdl::of(s)->format->BytesPerPixel == 4;
}

bool pixels(surface* s, std::uint32_t*& first, std::ptrdiff_t& stride, bool& locked) {
    SDL_Surface* q = sdl::of(s);
    if (SDL_MUSTLOCK(q)) {
        if (ended || SDL_LockSurface(q) != 0) return false;  // locking asks the driver
        locked = true;
    }
    first = static_cast<std::uint32_t*>(q->pixels);
    stride = q->pitch / 4;
    return true;
}

void unlock(surface* s) {
    if (!ended) SDL_UnlockSurface(sdl::of(s));
}

// ---- files ----------------------------------------------------------------------

// A save is the platform's replacement of the named file; the handle is it.
file* file_begin(const std::string& name, std::size_t) {
    return reinterpret_cast<file*>(platform::replace_begin(name));
}

bool file_write(file* f, const unsigned char* bytes, std::size_t n) {
    return platform::replace_write(reinterpret_cast<platform::replacement*>(f), bytes, n);
}

bool file_end(file* f, bool keep) { return platform::replace_end(reinterpret_cast<platform::replacement*>(f), keep); }

bool file_read(const std::string& name, wanted_bytes wanted, std::vector<unsigned char>& bytes) {
    return platform::read_wanted(name, wanted, bytes);
}

// ---- the window ---------------------------------------------------------------

surface* open_window(int w, int h, bool fullscreen) {
    const Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : 0);
    return handle(SDL_SetVideoMode(w, h, 32, flags));
}

bool is_window(surface* s) { return sdl::of(s) == SDL_GetVideoSurface(); }

void present(surface* s) { SDL_Flip(sdl::of(s)); }

// SDL keeps the caption for windows opened later; the program's name is its
// file's, without the folder, as the shell shows it.
void title(const char* t) {
    const char* name = t ? t : platform::program_name();
    SDL_WM_SetCaption(name, name);
}

}  // namespace backend
}  // namespace skorn
