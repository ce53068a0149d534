// graphics.cpp - the canvas, the window, the event source and the font's
// drawing. The data lives beside it: keytbl.hpp (key codes), font.hpp (glyphs);
// the rules for filling and copying blocks of pixels are in pixels.hpp, and
// the BMP file's bytes in bmp.hpp; what only the system underneath can do
// (surface memory, the window, input, the timer, files) is behind backend.hpp.
#include "graphics.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <new>
#include <vector>

#include "backend.hpp"
#include "bmp.hpp"
#include "font.hpp"
#include "keytbl.hpp"
#include "pixels.hpp"
#include "shapes.hpp"

namespace skorn {

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

namespace {

// Largest sizes whose every pixel an SDL_Rect can still address (positions are
// 16-bit signed) and whose pixel memory SDL can size without overflowing an
// int (rows are width * 4 bytes, a 16-bit pitch).
constexpr long long max_width = 16383;
constexpr long long max_height = 32767;

// Where a dot lands when a canvas has no pixels: with stride 0, any pen any
// surface allows (a copy of a closed window keeps its pen) falls in this row.
std::uint32_t no_pixels[max_width];

bool has_pixels(const detail::surface_ref& r) { return r.first != no_pixels; }

// What a drawing call did, in pixels (at least 1, whatever it drew), for the
// page's turns (detail::drawn): an estimate that may be high but is never far
// low, so a loop of big calls yields as often as one of dots.
void drew(long long pixels) { detail::drawn(static_cast<int>(std::min<long long>(std::max(pixels, 1LL), 1 << 30))); }

}  // namespace

// The record of every canvas without pixels: size 0 x 0, so the pen can never
// be placed and every drawing operation finds nothing to do. It is built
// before any code runs (a constant) and never freed.
detail::surface_ref detail::no_surface{nullptr, no_pixels, 0, 0, 0, false, false, 0};

namespace {

// The record of the open window's pixels, whichever canvases hold it (the
// screen, copies of it); null while no window is open.
detail::surface_ref* window_pixels = nullptr;

detail::surface_ref* share(detail::surface_ref* r) {
    if (r != &detail::no_surface) ++r->users;
    return r;
}

// The records that hold a lock of their surface (only a surface that must
// be locked is held so, and the library makes none itself), so that the
// library's end can give every lock back while SDL still runs: a canvas on
// such a surface may outlive it. Never freed: such a canvas may let go of
// its lock after exit's destructors.
std::vector<detail::surface_ref*>* held_locks = nullptr;

bool note_lock(detail::surface_ref* r) {
    try {
        if (!held_locks) held_locks = new std::vector<detail::surface_ref*>;
        held_locks->push_back(r);
        return true;
    } catch (...) {  // out of memory: the lock is not kept
        return false;
    }
}

void forget_lock(detail::surface_ref* r) {
    if (!held_locks) return;
    const auto at = std::find(held_locks->rbegin(), held_locks->rend(), r);
    if (at != held_locks->rend()) held_locks->erase(std::next(at).base());
}

// Opens the pixels for direct stores: a surface that must be locked is
// locked here and stays so; if that is refused, dots go to the throwaway row.
void hold(detail::surface_ref& r) {
    r.first = no_pixels;
    r.stride = 0;
    if (r.native) backend::pixels(r.native, r.first, r.stride, r.locked);
    if (r.locked && !note_lock(&r)) {
        backend::unlock(r.native);
        r.locked = false;
        r.first = no_pixels;
        r.stride = 0;
    }
}

void let_go(detail::surface_ref& r) {
    if (r.locked) {
        backend::unlock(r.native);
        forget_lock(&r);
    }
    r.locked = false;
    r.first = no_pixels;
    r.stride = 0;
}

// Lets go of a record; the last canvas to do so frees it, and the surface
// with it when the canvas made that surface itself.
void drop(detail::surface_ref* r) {
    if (r == &detail::no_surface || --r->users > 0) return;
    if (r == window_pixels) window_pixels = nullptr;
    let_go(*r);
    if (r->owned && r->native) backend::release(r->native);
    delete r;
}

bool size_fits(long long w, long long h) {
    return w >= 1 && h >= 1 && w <= max_width && h <= max_height;
}

// A held lock is given back for the length of one backend call on the
// surface (SDL presents only unlocked surfaces) and taken again after it,
// when the pixels may have moved.
class unlocked {
public:
    explicit unlocked(detail::surface_ref& r) : r_(r), relock_(r.locked) {
        if (relock_) let_go(r_);
    }
    ~unlocked() {
        if (relock_) hold(r_);
    }
    unlocked(const unlocked&) = delete;
    unlocked& operator=(const unlocked&) = delete;

private:
    detail::surface_ref& r_;
    bool relock_;
};

// A rectangle in full-width integers. Every rectangle drawn is cut down here
// first, so that no size or position can wrap around or reach outside the
// picture.
struct area {
    long long x, y, w, h;

    // Cuts the area to [0, cw) x [0, ch); moving its left or top edge inwards
    // also moves `follower` (the other end of a copy) by the same amount.
    bool clip_to(long long cw, long long ch, area* follower = nullptr) {
        if (x < 0) {
            w += x;
            if (follower) follower->x -= x;
            x = 0;
        }
        if (y < 0) {
            h += y;
            if (follower) follower->y -= y;
            y = 0;
        }
        w = std::min(w, cw - x);
        h = std::min(h, ch - y);
        return w > 0 && h > 0;
    }

    // Where the area starts in a picture it was clipped to.
    std::uint32_t* in(const detail::surface_ref& s) const { return s.first + y * s.stride + x; }
};

// A size argument of blitfrom: -1 is the whole extent; any other negative
// size reaches the source's edge, as in SDL where it reads as a huge number.
long long block_size(int n, int whole) {
    if (n == -1) return whole;
    if (n < 0) return max_height + max_width;
    return n;
}

}  // namespace

canvas::canvas(int w, int h) { open(static_cast<unsigned>(w), static_cast<unsigned>(h)); }

canvas::canvas(const canvas& c)
    : pt_x(c.pt_x), pt_y(c.pt_y), buf(share(c.buf)), draw_clr(c.draw_clr), transp(c.transp) {}

canvas& canvas::operator=(const canvas& c) {
    do_assign(c);
    return *this;
}

void canvas::do_assign(const canvas& c) {
    detail::surface_ref* old = buf;
    buf = share(c.buf);  // before the drop: c may be this canvas
    drop(old);
    pt_x = c.pt_x;
    pt_y = c.pt_y;
    draw_clr = c.draw_clr;
    transp = c.transp;
}

canvas::~canvas() { drop(buf); }

void canvas::attach(detail::native_surface* s, bool owned) {
    drop(buf);
    buf = &detail::no_surface;
    pt_x = pt_y = 0;
    // Only our own 32-bit layout can take direct stores.
    int w = 0, h = 0;
    detail::surface_ref* r = nullptr;
    if (s && backend::shape(s, w, h) && size_fits(w, h)) r = new (std::nothrow) detail::surface_ref{};
    if (!r) {
        if (s && owned) backend::release(s);
        return;
    }
    r->native = s;
    r->owned = owned;
    r->w = w;
    r->h = h;
    r->users = 1;
    hold(*r);
    buf = r;
    pt_x = w / 2;
    pt_y = h / 2;
}

bool canvas::open(unsigned width, unsigned height) { return do_open(width, height); }

bool canvas::do_open(unsigned width, unsigned height) {
    detail::native_surface* s = nullptr;
    if (size_fits(width, height)) s = backend::create(static_cast<int>(width), static_cast<int>(height));
    attach(s, true);
    return buf->native != nullptr;
}

namespace {
// Where a file is gathered before it goes out: its header and at least one
// row of the widest picture, so saving needs no memory of its own.
unsigned char file_chunk[1 << 16];
static_assert(sizeof file_chunk >= bmp::header_bytes && sizeof file_chunk >= (max_width * 3 + 3),
              "the chunk holds the header and any row");
}  // namespace

// The file is written with the library's own encoder, row by row, to a file
// the backend turns into the named one only once all of it is written.
bool canvas::save(const string& file) const {
    const detail::surface_ref& s = *buf;
    // A name with a NUL in it would quietly save under a shorter name.
    if (!has_pixels(s) || s.w == 0 || file.find('\0') != string::npos) return false;
    backend::file* out = backend::file_begin(file, bmp::file_bytes(s.w, s.h));
    if (!out) return false;
    const bool written = bmp::write(s.first, s.stride, s.w, s.h, file_chunk, sizeof file_chunk,
                                    [out](const unsigned char* bytes, std::size_t n) {
                                        return backend::file_write(out, bytes, n);
                                    });
    return backend::file_end(out, written);
}

namespace {
bool screen_takes(long long w, long long h);
}  // namespace

// The file is checked whole before anything changes, so a bad one leaves the
// canvas as it was. A canvas gets new pixels of its own, as open gives (copies
// keep the old ones); the screen becomes a window of the picture's size, as
// gout.open makes it, since the screen's pixels are the window's (should the
// system refuse that window, the screen is left without one, as after open).
bool canvas::load(const string& file) {
    std::vector<unsigned char> bytes;
    bmp::layout l;
    const auto wanted = [](const unsigned char* d, std::size_t n) {
        return bmp::wanted_bytes(d, n, max_width, max_height);
    };
    if (!backend::file_read(file, wanted, bytes) ||
        !bmp::check(bytes.data(), bytes.size(), max_width, max_height, l))
        return false;
    if (this == &gout) {
        // What open would refuse is refused here, while the window is still open.
        if (!screen_takes(l.w, l.h) || !gout.open(static_cast<unsigned>(l.w), static_cast<unsigned>(l.h)))
            return false;
    } else {
        canvas fresh;
        fresh.attach(backend::create(l.w, l.h), true);
        if (!has_pixels(*fresh.buf)) return false;
        std::swap(buf, fresh.buf);  // the old pixels go with `fresh`
        pt_x = fresh.pt_x;
        pt_y = fresh.pt_y;
    }
    const detail::surface_ref& s = *buf;
    bmp::decode(bytes.data(), l, s.first, s.stride);
    return true;
}

void canvas::transparent(bool on) { transp = on; }

// A walk with an error term that starts at 0, so the side shifts come late in
// each run: line(5, 2) paints (0,0) (1,0) (2,0) (3,1) (4,1) (5,2). The side
// has shifted floor(i * shifts / steps) times after step i, so the number of
// steps that stay inside is known before the walk, which then needs no check.
void canvas::line_by(long long x, long long y) {
    const detail::surface_ref& s = *buf;
    drew(std::min(std::max(x < 0 ? -x : x, y < 0 ? -y : y), static_cast<long long>(s.w) + s.h));
    if (!has_pixels(s)) return;
    const long long ax = x < 0 ? -x : x;
    const long long ay = y < 0 ? -y : y;
    const bool x_main = ax >= ay;
    const long long steps = x_main ? ax : ay;
    const long long shifts = x_main ? ay : ax;
    const bool main_up = (x_main ? x : y) > 0, side_up = (x_main ? y : x) > 0;
    const long long main_at = x_main ? pt_x : pt_y, side_at = x_main ? pt_y : pt_x;
    const long long main_room = main_up ? (x_main ? s.w : s.h) - 1 - main_at : main_at;
    const long long side_room = side_up ? (x_main ? s.h : s.w) - 1 - side_at : side_at;
    long long n = std::min(steps, main_room);  // the edge ends the line
    if (shifts > side_room) n = std::min(n, ((side_room + 1) * steps - 1) / shifts);

    const std::ptrdiff_t xstep = x > 0 ? 1 : -1, ystep = y > 0 ? s.stride : -s.stride;
    const std::ptrdiff_t main_step = x_main ? xstep : ystep, side_step = x_main ? ystep : xstep;
    const auto clr = static_cast<std::uint32_t>(draw_clr);
    std::uint32_t* p = s.first + pt_y * s.stride + pt_x;
    *p = clr;
    long long len = 0, shifted = 0;
    for (long long i = 0; i < n; ++i) {
        p += main_step;
        len += shifts;
        if (len >= steps) {
            p += side_step;
            len -= steps;
            ++shifted;
        }
        *p = clr;
    }

    // The pen ends on the last pixel painted.
    const long long main_end = main_up ? main_at + n : main_at - n;
    const long long side_end = side_up ? side_at + shifted : side_at - shifted;
    pt_x = static_cast<int>(x_main ? main_end : side_end);
    pt_y = static_cast<int>(x_main ? side_end : main_end);
}

// Both corners are inside once the pen has moved; the rectangle still goes
// through the one clipping helper before it is filled.
void canvas::box_to_corner(long long fx, long long fy) {
    drew(1);
    const long long px = pt_x, py = pt_y;
    if (!place_pen(fx, fy)) return;
    const detail::surface_ref& s = *buf;
    area a{std::min(px, fx), std::min(py, fy), (px > fx ? px - fx : fx - px) + 1,
           (py > fy ? py - fy : fy - py) + 1};
    if (!a.clip_to(s.w, s.h)) return;
    drew(a.w * a.h);
    pixels::fill(a.in(s), s.stride, static_cast<int>(a.w), static_cast<int>(a.h), static_cast<std::uint32_t>(draw_clr));
}

void canvas::blitfrom(const canvas& c, int x1, int y1, int x2, int y2, int x3, int y3) {
    const detail::surface_ref& from = *c.buf;
    const detail::surface_ref& to = *buf;
    drew(1);
    if (!has_pixels(from) || !has_pixels(to)) return;

    area src{x1 == -1 ? 0 : x1, y1 == -1 ? 0 : y1, block_size(x2, from.w), block_size(y2, from.h)};
    area dst{x3, y3, src.w, src.h};
    if (!src.clip_to(from.w, from.h, &dst)) return;
    dst.w = src.w;
    dst.h = src.h;
    if (!dst.clip_to(to.w, to.h, &src)) return;
    drew(dst.w * dst.h);
    pixels::copy(src.in(from), from.stride, dst.in(to), to.stride, static_cast<int>(dst.w), static_cast<int>(dst.h),
                 c.transp);
}

// ---------------------------------------------------------------------------
// Shapes (their pixel rules are in shapes.hpp) and reading a pixel
// ---------------------------------------------------------------------------

namespace {
shapes::target target_of(const detail::surface_ref& s, int colour) {
    return {s.first, s.stride, s.w, s.h, static_cast<std::uint32_t>(colour)};
}

// What a shape round the pen of radii rx, ry costs at most, in pixels: its
// outline or its box, as far as either is in view.
long long round_cost(const detail::surface_ref& s, long long rx, long long ry, bool filled) {
    rx = std::max(0LL, std::min(rx, 2LL * s.w));
    ry = std::max(0LL, std::min(ry, 2LL * s.h));
    if (!filled) return std::min(4 * (rx + ry), 4LL * (s.w + s.h));
    return std::min(2 * rx + 1, static_cast<long long>(s.w)) * std::min(2 * ry + 1, static_cast<long long>(s.h));
}

// The same for the triangle of the pen and two more corners (all relative
// to the pen, each at most an int away): its three sides, or its box.
long long triangle_cost(const detail::surface_ref& s, long long x1, long long y1, long long x2, long long y2,
                   bool filled) {
    const auto side = [&](long long dx, long long dy) {
        return std::min(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy), static_cast<long long>(s.w) + s.h);
    };
    if (!filled) return side(x1, y1) + side(x2 - x1, y2 - y1) + side(x2, y2);
    const long long w = std::max({0LL, x1, x2}) - std::min({0LL, x1, x2}) + 1;
    const long long h = std::max({0LL, y1, y2}) - std::min({0LL, y1, y2}) + 1;
    return std::min(w, static_cast<long long>(s.w)) * std::min(h, static_cast<long long>(s.h));
}

}  // namespace

// A canvas without pixels has size 0 x 0: every shape finds no row in view.
void canvas::draw_circle(int r) {
    drew(round_cost(*buf, r, r, false));
    shapes::circle(target_of(*buf, draw_clr), pt_x, pt_y, r, false);
}
void canvas::draw_filled_circle(int r) {
    drew(round_cost(*buf, r, r, true));
    shapes::circle(target_of(*buf, draw_clr), pt_x, pt_y, r, true);
}
void canvas::draw_ellipse(int rx, int ry) {
    drew(round_cost(*buf, rx, ry, false));
    shapes::ellipse(target_of(*buf, draw_clr), pt_x, pt_y, rx, ry, false);
}
void canvas::draw_filled_ellipse(int rx, int ry) {
    drew(round_cost(*buf, rx, ry, true));
    shapes::ellipse(target_of(*buf, draw_clr), pt_x, pt_y, rx, ry, true);
}

void canvas::draw_triangle(int x1, int y1, int x2, int y2) {
    drew(triangle_cost(*buf, x1, y1, x2, y2, false));
    const shapes::target t = target_of(*buf, draw_clr);
    if (t.w == 0) return;
    const long long ax = pt_x + static_cast<long long>(x1), ay = pt_y + static_cast<long long>(y1);
    const long long bx = pt_x + static_cast<long long>(x2), by = pt_y + static_cast<long long>(y2);
    shapes::line(t, pt_x, pt_y, x1, y1);
    shapes::line(t, ax, ay, bx - ax, by - ay);
    shapes::line(t, bx, by, pt_x - bx, pt_y - by);
}

void canvas::draw_filled_triangle(int x1, int y1, int x2, int y2) {
    drew(triangle_cost(*buf, x1, y1, x2, y2, true));
    shapes::fill_triangle(target_of(*buf, draw_clr), {pt_x, pt_y},
                          {pt_x + static_cast<long long>(x1), pt_y + static_cast<long long>(y1)},
                          {pt_x + static_cast<long long>(x2), pt_y + static_cast<long long>(y2)});
}

// One unsigned compare a side, as for the pen; a surface whose lock SDL
// refused has no pixels to read.
int canvas::pixel(int x, int y) const {
    const detail::surface_ref& s = *buf;
    drew(1);
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(s.w) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(s.h) || !has_pixels(s))
        return -1;
    return static_cast<int>(s.first[y * s.stride + x] & 0x00FFFFFFu);
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

// Numbers as std::cout writes them by default: integers in full, floating
// point with six significant digits (%g), as libstdc++ itself formats them.
string detail::number_text(long long n) { return std::to_string(n); }
string detail::number_text(unsigned long long n) { return std::to_string(n); }
string detail::number_text(double n) {
    char out[32];
    std::snprintf(out, sizeof out, "%g", n);
    return out;
}
string detail::number_text(long double n) {
    char out[64];
    std::snprintf(out, sizeof out, "%Lg", n);
    return out;
}

namespace {

// Blends the colour into one pixel by val / max, channel by channel (blue,
// green, red); the top byte of the pixel stays as it was.
void project(std::uint32_t& pix, int draw_clr, int val, int max) {
    static const int c[] = {0, 8, 16};
    std::uint32_t p = pix;
    const auto clr = static_cast<std::uint32_t>(draw_clr);
    const auto v = static_cast<unsigned>(val), m = static_cast<unsigned>(max);
    for (int s : c) {
        const unsigned old = (p >> s) & 255u, fresh = (clr >> s) & 255u;
        const unsigned col = (old * (m - v) + fresh * v) / m;
        p = (p & ~(255u << s)) | (col << s);
    }
    pix = p;
}

}  // namespace

int canvas::cascent() const { return charheight - chardescent; }
int canvas::cdescent() const { return chardescent; }

int canvas::twidth(const string& s) const {
    std::size_t widest = 0, run = 0;
    for (char ch : s) {
        if (ch == '\n') {
            run = 0;
        } else {
            widest = std::max(widest, ++run);
        }
    }
    const auto cells = std::min<std::size_t>(widest, static_cast<std::size_t>(INT32_MAX / charwidth));
    return static_cast<int>(cells) * charwidth;
}

// The pen stands on the row under the letters; a cell takes 13 rows above it
// and 4 from it down, and the test keeps one more row free below.
void canvas::draw_text(const string& str) {
    const int ascent = charheight - chardescent;
    const auto fits = [&] { return pt_y - ascent >= 0 && pt_y + chardescent < buf->h; };
    const int left = pt_x;
    const auto chars = static_cast<long long>(std::min<std::size_t>(str.size(), 1u << 30));
    drew(std::min(chars * charwidth * charheight, static_cast<long long>(buf->w) * buf->h + chars));
    if (!fits()) return;
    const detail::surface_ref& s = *buf;
    if (!has_pixels(s)) return;
    const auto clr = static_cast<std::uint32_t>(draw_clr);

    for (unsigned char code : str) {
        if (code == '\n') {
            if (!move_point(left - pt_x, charheight) || !fits()) return;
            continue;
        }
        const unsigned* face = charfaces[code];
        for (int col = 0; col < charwidth; ++col) {
            for (int row = 0; row < charheight; ++row) {
                const int cover = static_cast<int>((face[row] >> (4 * col)) & 15u);
                if (cover == 0) continue;  // nothing to blend
                std::uint32_t& pix = s.first[(pt_y - ascent + row) * s.stride + pt_x];
                if (cover == 15)
                    pix = (pix & 0xFF000000u) | (clr & 0x00FFFFFFu);
                else
                    project(pix, draw_clr, cover, 15);
            }
            if (pt_x >= buf->w - 1) return;  // the right edge ends the text
            ++pt_x;
        }
    }
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

namespace {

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
    int zoom = 1;                        // asked for; every open applies it
    int shown_zoom = 1;                  // of the open window
    backend::surface* shown = nullptr;   // the window's own pixels, at k > 1
    bool fullscreen = false;             // of the open window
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
        let_go(r);
    } else {
        if (r.locked) forget_lock(&r);
        r.locked = false;
        r.first = no_pixels;
        r.stride = 0;
    }
    if (r.owned && r.native) backend::release(r.native);
    r.native = nullptr;
    r.owned = false;
    r.w = r.h = 0;
    window_pixels = nullptr;
}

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

// Where the pointer is in the program's own pixels: a zoomed window's
// position divided by its zoom, kept inside the picture.
void to_own_pixels(int& x, int& y) {
    const int k = win.shown_zoom;
    if (k == 1 || !window_pixels || window_pixels->w == 0) return;
    x = std::clamp(x / k, 0, window_pixels->w - 1);
    y = std::clamp(y / k, 0, window_pixels->h - 1);
}

}  // namespace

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
    if (backend::started_here())
        while (held_locks && !held_locks->empty()) let_go(*held_locks->back());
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
    if (!buf->native) return false;
    window_pixels = buf;
    win.shown_zoom = static_cast<int>(k);
    win.shown = k == 1 ? nullptr : shown;
    win.fullscreen = fullscreen;
    show_title();
    // A window opens black, whatever its memory last held (SDL 1.2 over SDL 2
    // hands out a new size's pixels uncleared).
    const detail::surface_ref& s = *buf;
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
        let_go(r);
        r.native = mem;
        r.owned = true;
        hold(r);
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
        let_go(r);
        backend::release(r.native);
        r.native = shown;
        r.owned = false;
        hold(r);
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

// The screen cannot share another canvas's pixels: the window stays, and the
// rest of what a copy takes comes along, the pen only to a point inside.
void groutput::do_assign(const canvas& c) {
    draw_clr = c.draw_clr;
    transp = c.transp;
    place_pen(c.pt_x, c.pt_y);
}

void groutput::refresh() {
    if (win.shown && buf == window_pixels) {
        fill_zoomed_window();
        backend::present(win.shown);
        return;
    }
    if (!buf->native || !backend::is_window(buf->native)) return;
    unlocked u(*buf);
    backend::present(buf->native);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

namespace {

// The key code of one key event: a special key's own code, else the character
// typed in Windows-1250 (its Unicode value outside that code page), else 0.
int mkkeycode(int sym, unsigned short unicode) {
    if (const int mysym = findkey(keysym_tbl, keysym_end, sym)) return mysym;
    if (unicode == 0) return 0;
    if (const int mycode = findkey(charcode_tbl, charcode_end, unicode)) return mycode;
    return unicode;
}

// What is held now, kept from the raw events as they arrive (backend::
// arrived), whether or not the program ever reads them: keys by the key
// that was pressed (SDL's key symbol, and the key's own number for keys of
// one symbol, such as the many SDL has no name for), so that a letter's
// release, which the event stream does not report, still lets it go, and
// lets go of that key only. Written by one side
// at a time (on the desktop under the queue's lock, maybe on SDL's own
// thread), read by the program without a lock: every word it reads is an
// atomic of its own.
struct held_state {
    // Room for more keys than a keyboard reports held at once.
    static constexpr int most_keys = 32;
    int sym[most_keys] = {};                   // the key of each slot (the writer's)
    int scancode[most_keys] = {};              // and which of that symbol's keys (the writer's)
    // A slot's key codes, 0 when free: bit 63 set, the code of the key
    // itself at bit 32, the code the press gave below.
    std::atomic<std::uint64_t> codes[most_keys] = {};
    std::atomic<unsigned> buttons{0};          // bit b: button b is down
    std::atomic<int> x{0}, y{0};               // the pointer, last known
    bool closed = false;                       // the close came: nothing is held any more (the writer's)

    void let_go_all() {
        for (auto& c : codes) c.store(0, std::memory_order_relaxed);
        buttons.store(0, std::memory_order_relaxed);
    }
};

held_state& held_now() {
    static held_state state;
    return state;
}

// Letters count in either case: 'W' is 'w'.
int fold(int code) { return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code; }

// The code of a key whatever it typed: a special key's own code; the
// character keys that SDL numbers by their unshifted character, that one.
int key_itself(int sym) {
    if (const int mysym = findkey(keysym_tbl, keysym_end, sym)) return mysym;
    const bool typed = sym == keysym::backspace || sym == keysym::tab || sym == keysym::enter ||
                       sym == keysym::escape || (sym >= keysym::space && sym < keysym::del);
    return typed ? fold(sym) : 0;
}

}  // namespace

void backend::arrived(const input& in) {
    held_state& h = held_now();
    if (h.closed) return;
    switch (in.kind) {
        case input::key: {
            int free_slot = -1, slot = -1;
            for (int i = 0; i < held_state::most_keys; ++i) {
                const bool used = h.codes[i].load(std::memory_order_relaxed) != 0;
                if (used && h.sym[i] == in.sym && h.scancode[i] == in.scancode) {
                    if (!in.pressed) {
                        h.codes[i].store(0, std::memory_order_relaxed);
                        continue;  // (no two slots hold one key; the loop ends all the same)
                    }
                    slot = i;
                } else if (!used && free_slot < 0) {
                    free_slot = i;
                }
            }
            if (!in.pressed) return;
            if (slot < 0) slot = free_slot;
            if (slot < 0) return;  // more keys held than any keyboard reports
            const auto itself = static_cast<std::uint64_t>(key_itself(in.sym));
            const auto typed = static_cast<std::uint32_t>(fold(mkkeycode(in.sym, in.unicode)));
            h.sym[slot] = in.sym;
            h.scancode[slot] = in.scancode;
            h.codes[slot].store((std::uint64_t{1} << 63) | (itself << 32) | typed, std::memory_order_relaxed);
            return;
        }
        case input::motion:
            h.x.store(in.x, std::memory_order_relaxed);
            h.y.store(in.y, std::memory_order_relaxed);
            return;
        case input::mouse_button: {
            h.x.store(in.x, std::memory_order_relaxed);
            h.y.store(in.y, std::memory_order_relaxed);
            if (in.button < 1 || in.button > 31) return;
            const unsigned bit = 1u << in.button;
            const unsigned was = h.buttons.load(std::memory_order_relaxed);
            h.buttons.store(in.pressed ? was | bit : was & ~bit, std::memory_order_relaxed);
            return;
        }
        case input::quit:
            h.closed = true;
            h.let_go_all();
            return;
        case input::focus_lost:
            h.let_go_all();
            return;
        case input::tick:
        case input::other:
            return;
    }
}

grinput& grinput::instance() { return gin; }

namespace {

const event no_event{};  // what a read gives when there is nothing to report

// Fills ev from one raw event; true when it is one the library reports.
// An unreported key leaves its writes in ev, as it always has; the close
// leaves ev all zero and sets `quit`.
bool report(backend::input in, event& ev, bool& quit) {
    switch (in.kind) {
        case backend::input::key: {
            const int code = mkkeycode(in.sym, in.unicode);
            ev.type = ev_key;
            ev.keycode = in.pressed ? code : -code;
            return code != 0;
        }
        case backend::input::motion:
            to_own_pixels(in.x, in.y);
            ev.type = ev_mouse;
            ev.pos_x = in.x;
            ev.pos_y = in.y;
            return true;
        case backend::input::mouse_button:
            to_own_pixels(in.x, in.y);
            ev.type = ev_mouse;
            ev.button = in.pressed ? in.button : -in.button;
            ev.pos_x = in.x;
            ev.pos_y = in.y;
            return true;
        case backend::input::tick:
            ev.type = ev_timer;
            // The record's int holds 2^31 ms, 24.8 days: the clock's count
            // past that starts again from 0 (a pushed tick's code is as it was).
            ev.time = static_cast<int>(in.time >= 0 ? in.time % (1LL << 31) : in.time);
            return true;
        case backend::input::quit:
            quit = true;
            ev = no_event;  // no trace of an unreported key before it
            return true;
        case backend::input::other:
        case backend::input::focus_lost:
            break;  // not an event this library reports
    }
    return false;
}

}  // namespace

grinput& grinput::wait_event(event& ev) {
    ev = no_event;
    if (quit) return *this;
    backend::input in;
    for (bool got = false; !got;) {
        if (!backend::wait(in)) {
            quit = true;
            ev = no_event;
            return *this;
        }
        got = report(in, ev, quit);
    }
    return *this;
}

bool grinput::poll(event& ev) {
    ev = no_event;
    if (quit) return false;
    backend::input in;
    while (backend::poll(in)) {
        if (report(in, ev, quit)) return !quit;
    }
    ev = no_event;  // nothing, not half of an unreported key
    return false;
}

void grinput::timer(int wait) {
    backend::timer_stop();
    if (wait > 0) backend::timer_start(wait);
}

bool grinput::held(int code) {
    backend::look();
    if (code <= 0) return false;
    const auto want = static_cast<std::uint64_t>(fold(code));
    for (const auto& slot : held_now().codes) {
        const std::uint64_t c = slot.load(std::memory_order_relaxed);
        if (c != 0 && ((c & 0xFFFFFFFFu) == want || ((c >> 32) & 0x7FFFFFFFu) == want)) return true;
    }
    return false;
}

bool grinput::mouse_held(int button) {
    backend::look();
    if (button < 1 || button > 31) return false;
    return (held_now().buttons.load(std::memory_order_relaxed) >> button) & 1u;
}

namespace {
// The pointer as last seen, in the program's own pixels (a zoomed window's
// are bigger): the same answer its events give.
void pointer(int& x, int& y) {
    backend::look();
    x = held_now().x.load(std::memory_order_relaxed);
    y = held_now().y.load(std::memory_order_relaxed);
    to_own_pixels(x, y);
}
}  // namespace

int grinput::mouse_x() const {
    int x, y;
    pointer(x, y);
    return x;
}

int grinput::mouse_y() const {
    int x, y;
    pointer(x, y);
    return y;
}

long long grinput::time() const { return backend::now(); }

}  // namespace skorn
