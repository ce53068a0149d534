// window.cpp - the screen: the window, its zoom and title, and the library's
// life (started with the first file's start object, ended after the last).
// What only the system can do (the window itself) is behind backend.hpp.
#include <algorithm>
#include <string>

#include "backend.hpp"
#include "graphics.hpp"
#include "library.hpp"
#include "pixels.hpp"

namespace skorn {

namespace {

using lib::has_pixels;
using lib::lock_pixels;
using lib::size_fits;
using lib::unlock_pixels;
using lib::window_pixels;

// The library's life: started by the first file's start object (or by the
// first window opened, should a global of a file that does not include the
// header get there first), ended after the last start object is gone.
int library_users = 0;
enum class stage { before, running, ended } library_stage = stage::before;

bool library_running() {
    if (library_stage == stage::before) {
        backend::start();
        library_stage = stage::running;
    }
    return library_stage == stage::running;
}

// The window as shown. At zoom 1 the window's own pixels are the screen's
// canvas, with no copy between them; at k > 1 the canvas is memory of the
// library's own, program-sized, and refresh scales it into the window. A
// constant, so that it is set before any global object of a program is built.
struct window_state {
    int zoom = 1;                       // asked for; every open applies it
    int shown_zoom = 1;                 // of the open window
    backend::surface* shown = nullptr;  // the window's own pixels, at k > 1
    bool fullscreen = false;            // of the open window
};
window_state win;

// The window's title as the program set it; until then the program's name.
// Never freed, so that a global's destructor may still set it.
std::string* title_text = nullptr;

void show_title() {
    if (library_stage == stage::running) backend::title(title_text ? title_text->c_str() : nullptr);
}

// The window's pixels go away when it is reopened or closed; every canvas
// that still holds them (the screen, copies of it) finds nothing to draw on.
// Not `ours` (in a child forked from the process with the window): the
// window is left to that process, its lock too; only memory of the
// library's own (the picture of a zoomed window) is freed.
void window_gone(bool ours = true) {
    win.shown = nullptr;
    win.shown_zoom = 1;
    if (!window_pixels) return;
    detail::surface_ref& r = *window_pixels;
    if (ours) {
        unlock_pixels(r);
    } else {
        if (r.locked) lib::forget_lock(&r);
        r.locked = false;
        r.first = lib::no_pixels;
        r.stride = 0;
    }
    if (r.owned && r.native) backend::release(r.native);
    r.native = nullptr;
    r.owned = false;
    r.w = r.h = 0;
    window_pixels = nullptr;
}

// A held lock is given back for the length of one backend call on the
// surface (SDL presents only unlocked surfaces) and taken again after it,
// when the pixels may have moved.
class unlocked {
public:
    explicit unlocked(detail::surface_ref& r) : r_(r), relock_(r.locked) {
        if (relock_) unlock_pixels(r_);
    }
    ~unlocked() {
        if (relock_) lock_pixels(r_);
    }
    unlocked(const unlocked&) = delete;
    unlocked& operator=(const unlocked&) = delete;

private:
    detail::surface_ref& r_;
    bool relock_;
};

// A surface's pixels, open for as long as this lives.
class open_pixels {
public:
    explicit open_pixels(backend::surface* s) : s_(s) { ok = s && backend::pixels(s, first, stride, locked_); }
    ~open_pixels() {
        if (locked_) backend::unlock(s_);
    }
    open_pixels(const open_pixels&) = delete;
    open_pixels& operator=(const open_pixels&) = delete;

    bool ok = false;
    std::uint32_t* first = nullptr;
    std::ptrdiff_t stride = 0;

private:
    backend::surface* s_;
    bool locked_ = false;
};

// Copies the picture into a surface of its size; false if either has no
// pixels to give.
bool copy_picture(const detail::surface_ref& r, backend::surface* s) {
    open_pixels to(s);
    if (!to.ok || !has_pixels(r)) return false;
    pixels::copy(r.first, r.stride, to.first, to.stride, r.w, r.h, false);
    return true;
}

// A window SDL opened as asked: 32-bit words, of that size.
bool window_as_asked(backend::surface* s, long long w, long long h) {
    int sw = 0, sh = 0;
    return s && backend::shape(s, sw, sh) && sw == w && sh == h;
}

// Scales the picture into the zoomed window, every pixel a k x k block.
void fill_zoomed_window() {
    const detail::surface_ref& r = *window_pixels;
    open_pixels to(win.shown);
    if (to.ok && has_pixels(r)) pixels::scale(r.first, r.stride, r.w, r.h, win.shown_zoom, to.first, to.stride);
}

}  // namespace

void lib::to_own_pixels(int& x, int& y) {
    const int k = win.shown_zoom;
    if (k == 1 || !window_pixels || window_pixels->w == 0) return;
    x = std::clamp(x / k, 0, window_pixels->w - 1);
    y = std::clamp(y / k, 0, window_pixels->h - 1);
}

detail::library_user::library_user() {
    ++library_users;
    library_running();
}

// A child forked from the process with the window leaves the window to it:
// closing it (or shutting SDL down) there would end the parent's connection
// to the window system.
detail::library_user::~library_user() {
    if (--library_users > 0 || library_stage != stage::running) return;
    window_gone(backend::started_here());
    gout.open(0, 0, false);  // refused: the screen has no pixels
    // After SDL's end a lock could not be given back, so it is now: canvases
    // still on a surface that must be locked have no pixels from here on.
    if (backend::started_here()) lib::unlock_every_surface();
    backend::shutdown();
    library_stage = stage::ended;
}

groutput& groutput::instance() { return gout; }

namespace {
// Whether open may ask the system for a window for a picture of w x h: its
// size, and that size zoomed, are ones a window can have.
bool screen_takes(long long w, long long h) {
    const long long k = win.zoom;
    return size_fits(w, h) && size_fits(w * k, h * k) && library_running();
}
}  // namespace

bool groutput::open(unsigned width, unsigned height, bool fullscreen) {
    window_gone();
    attach(nullptr, false);
    const long long k = win.zoom, w = width, h = height;
    if (!screen_takes(w, h)) return false;
    backend::surface* shown = backend::open_window(static_cast<int>(w * k), static_cast<int>(h * k), fullscreen);
    if (k == 1)
        attach(shown, false);
    else if (window_as_asked(shown, w * k, h * k))
        attach(backend::create(static_cast<int>(w), static_cast<int>(h)), true);
    if (!record->native) return false;
    window_pixels = record;
    win.shown_zoom = static_cast<int>(k);
    win.shown = k == 1 ? nullptr : shown;
    win.fullscreen = fullscreen;
    show_title();
    // A window opens black, whatever its memory last held (SDL 1.2 over SDL 2
    // hands out a new size's pixels uncleared).
    const detail::surface_ref& s = *record;
    pixels::fill(s.first, s.stride, s.w, s.h, 0);
    if (win.shown) fill_zoomed_window();
    return true;
}

namespace {
// X ends a program whose title is megabytes long, and no frame shows more
// than this. The cut never splits a UTF-8 character; bytes that are no
// UTF-8 are cut where the bound falls.
constexpr std::size_t most_title_bytes = 255;

std::size_t title_length(const string& t) {
    if (t.size() <= most_title_bytes) return t.size();
    const auto inside = [&t](std::size_t i) { return (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80; };
    std::size_t n = most_title_bytes;
    for (int back = 0; back < 3 && inside(n); ++back) --n;  // to the start of the character cut
    return inside(n) ? most_title_bytes : n;
}
}  // namespace

void groutput::title(const string& t) {
    try {
        if (!title_text) title_text = new string;
        title_text->assign(t, 0, title_length(t));
    } catch (...) {  // out of memory: the title stays as it was
        return;
    }
    show_title();
}

// With the window open, it is opened again at the new size with the same
// picture: the picture first moves to memory of the library's own (at zoom 1
// it is the window's, which reopening frees), in the record every copy of
// the screen shares, so pens and copies carry on. Should SDL refuse the new
// size, the old one is asked for again.
bool groutput::zoom(int k) {
    if (k < 1) return false;
    if (!window_pixels) {
        if (!size_fits(k, k)) return false;
        win.zoom = k;
        return true;
    }
    detail::surface_ref& r = *window_pixels;
    const long long w = r.w, h = r.h;
    if (!size_fits(w * k, h * k)) return false;
    if (k == win.shown_zoom) {
        win.zoom = k;
        return true;
    }
    if (!win.shown) {
        backend::surface* mem = backend::create(r.w, r.h);
        if (!mem) return false;
        if (!copy_picture(r, mem)) {
            backend::release(mem);
            return false;
        }
        unlock_pixels(r);
        r.native = mem;
        r.owned = true;
        lock_pixels(r);
    }
    const int was = win.shown_zoom;
    int now = k;
    backend::surface* shown = backend::open_window(static_cast<int>(w * k), static_cast<int>(h * k), win.fullscreen);
    if (!window_as_asked(shown, w * k, h * k)) {
        now = was;
        shown = backend::open_window(static_cast<int>(w * was), static_cast<int>(h * was), win.fullscreen);
        if (!window_as_asked(shown, w * was, h * was)) {
            window_gone();
            return false;
        }
    }
    if (now == 1) {
        copy_picture(r, shown);
        unlock_pixels(r);
        backend::release(r.native);
        r.native = shown;
        r.owned = false;
        lock_pixels(r);
        win.shown = nullptr;
    } else {
        win.shown = shown;
    }
    win.shown_zoom = now;
    win.zoom = now;
    show_title();
    refresh();
    return now == k;
}

bool groutput::do_open(unsigned width, unsigned height) { return open(width, height, false); }

// The screen's pixels are the window's: it becomes a window of the picture's
// size, as gout.open makes it. What open would refuse is refused here, while
// the window is still open; should the system refuse that window, the screen
// is left without one, as after open.
bool groutput::do_load(int width, int height) {
    return screen_takes(width, height) && open(static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// The screen cannot share another canvas's pixels: the window stays, and the
// rest of what a copy takes comes along, the pen only to a point inside.
void groutput::do_assign(const canvas& c) {
    draw_clr = c.draw_clr;
    transp = c.transp;
    text_k = c.text_k;
    place_pen(c.pt_x, c.pt_y);
}

void groutput::refresh() {
    if (win.shown && record == window_pixels) {
        fill_zoomed_window();
        backend::present(win.shown);
        return;
    }
    if (!record->native || !backend::is_window(record->native)) return;
    unlocked u(*record);
    backend::present(record->native);
}

}  // namespace skorn
