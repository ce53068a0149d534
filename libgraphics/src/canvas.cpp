// canvas.cpp - a canvas's pixels and what draws straight on them: the
// records that copies share, their locks, opening, the clipping helper, and
// lines, boxes, rectangles by size, clearing, stamps and reading a pixel.
// The rules for filling and copying blocks of pixels are in pixels.hpp;
// shapes, text, files and the window have files of their own (shapes.cpp,
// text.cpp, image.cpp, window.cpp).
#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "backend.hpp"
#include "graphics.hpp"
#include "library.hpp"
#include "pixels.hpp"

namespace skorn {

// ---------------------------------------------------------------------------
// Records and their locks
// ---------------------------------------------------------------------------

std::uint32_t lib::no_pixels[max_width];

// The record of every canvas without pixels: size 0 x 0, so the pen can never
// be placed and every drawing operation finds nothing to do. It is built
// before any code runs (a constant) and never freed.
detail::surface_ref detail::no_surface{nullptr, lib::no_pixels, 0, 0, 0, false, false, 0, false};

detail::surface_ref* lib::window_pixels = nullptr;

namespace {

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

}  // namespace

namespace lib {

detail::surface_ref* share(detail::surface_ref* r) {
    if (r != &detail::no_surface) ++r->users;
    return r;
}

void forget_lock(detail::surface_ref* r) {
    if (!held_locks) return;
    const auto at = std::find(held_locks->rbegin(), held_locks->rend(), r);
    if (at != held_locks->rend()) held_locks->erase(std::next(at).base());
}

void lock_pixels(detail::surface_ref& r) {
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

void unlock_pixels(detail::surface_ref& r) {
    if (r.locked) {
        backend::unlock(r.native);
        forget_lock(&r);
    }
    r.locked = false;
    r.first = no_pixels;
    r.stride = 0;
}

void unlock_every_surface() {
    while (held_locks && !held_locks->empty()) unlock_pixels(*held_locks->back());
}

void drop(detail::surface_ref* r) {
    if (r == &detail::no_surface || --r->users > 0) return;
    if (r == window_pixels) window_pixels = nullptr;
    unlock_pixels(*r);
    if (r->owned && r->native) backend::release(r->native);
    delete r;
}

}  // namespace lib

// ---------------------------------------------------------------------------
// Making, copying and opening canvases
// ---------------------------------------------------------------------------

canvas::canvas(int w, int h) { open(static_cast<unsigned>(w), static_cast<unsigned>(h)); }

canvas::canvas(const canvas& c)
    : pt_x(c.pt_x),
      pt_y(c.pt_y),
      record(lib::share(c.record)),
      draw_clr(c.draw_clr),
      transp(c.transp),
      text_k(c.text_k) {}

canvas& canvas::operator=(const canvas& c) {
    do_assign(c);
    return *this;
}

void canvas::do_assign(const canvas& c) {
    detail::surface_ref* old = record;
    record = lib::share(c.record);  // before the drop: c may be this canvas
    lib::drop(old);
    pt_x = c.pt_x;
    pt_y = c.pt_y;
    draw_clr = c.draw_clr;
    transp = c.transp;
    text_k = c.text_k;
}

canvas::~canvas() { lib::drop(record); }

void canvas::attach(detail::native_surface* s, bool owned) {
    lib::drop(record);
    record = &detail::no_surface;
    pt_x = pt_y = 0;
    // Only our own 32-bit layout can take direct stores.
    int w = 0, h = 0;
    detail::surface_ref* r = nullptr;
    if (s && backend::shape(s, w, h) && lib::size_fits(w, h)) r = new (std::nothrow) detail::surface_ref{};
    if (!r) {
        if (s && owned) backend::release(s);
        return;
    }
    r->native = s;
    r->owned = owned;
    r->w = w;
    r->h = h;
    r->users = 1;
    lib::lock_pixels(*r);
    record = r;
    pt_x = w / 2;
    pt_y = h / 2;
}

bool canvas::open(unsigned width, unsigned height) { return do_open(width, height); }

bool canvas::do_open(unsigned width, unsigned height) {
    detail::native_surface* s = nullptr;
    if (lib::size_fits(width, height)) s = backend::create(static_cast<int>(width), static_cast<int>(height));
    attach(s, true);
    return record->native != nullptr;
}

void canvas::transparent(bool on) { transp = on; }

// ---------------------------------------------------------------------------
// Lines, boxes, rectangles, clearing, stamps, a pixel
// ---------------------------------------------------------------------------

namespace {

using lib::area;
using lib::drew;
using lib::has_pixels;

// Fills an area, cut to the picture first; what is left is a plain fill.
// Inlined into each caller, as the box's fill was, so a small box or
// rectangle costs no more than its stores.
__attribute__((always_inline)) inline void fill_area(const detail::surface_ref& s, area a, int colour) {
    if (!a.clip_to(s.w, s.h)) return;
    drew(a.w * a.h);
    pixels::fill(a.in(s), s.stride, static_cast<int>(a.w), static_cast<int>(a.h), static_cast<std::uint32_t>(colour));
}

// The |w| x |h| pixels from the pen's own along the signs of w and h.
area by_size(long long px, long long py, long long w, long long h) {
    return {w < 0 ? px + w + 1 : px, h < 0 ? py + h + 1 : py, w < 0 ? -w : w, h < 0 ? -h : h};
}

// A size argument of blitfrom: -1 is the whole extent; any other negative
// size reaches the source's edge, as in SDL where it reads as a huge number.
long long block_size(int n, int whole) {
    if (n == -1) return whole;
    if (n < 0) return lib::max_height + lib::max_width;
    return n;
}

}  // namespace

// A walk with an error term that starts at 0, so the side shifts come late in
// each run: line(5, 2) paints (0,0) (1,0) (2,0) (3,1) (4,1) (5,2). The side
// has shifted floor(i * shifts / steps) times after step i, so the number of
// steps that stay inside is known before the walk, which then needs no check.
void canvas::line_by(long long x, long long y) {
    const detail::surface_ref& s = *record;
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
    fill_area(
        *record,
        {std::min(px, fx), std::min(py, fy), (px > fx ? px - fx : fx - px) + 1, (py > fy ? py - fy : fy - py) + 1},
        draw_clr);
}

void canvas::clear(int r, int g, int b) {
    drew(1);
    const detail::surface_ref& s = *record;
    fill_area(s, {0, 0, s.w, s.h}, ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
}

// Unlike a box, a rectangle by size is cut at the edges, and its sizes may
// be any int: the corners are worked out in full-width integers and the one
// clipping helper cuts each block.
void canvas::draw_filled_rect(int w, int h) {
    drew(1);
    fill_area(*record, by_size(pt_x, pt_y, w, h), draw_clr);
}

// The first and last row, then what is left of the first and last column,
// so that no pixel is stored twice.
void canvas::draw_rect(int w, int h) {
    drew(1);
    const detail::surface_ref& s = *record;
    const area r = by_size(pt_x, pt_y, w, h);
    if (r.w == 0 || r.h == 0) return;
    fill_area(s, {r.x, r.y, r.w, 1}, draw_clr);
    if (r.h == 1) return;
    fill_area(s, {r.x, r.y + r.h - 1, r.w, 1}, draw_clr);
    if (r.h == 2) return;
    fill_area(s, {r.x, r.y + 1, 1, r.h - 2}, draw_clr);
    if (r.w > 1) fill_area(s, {r.x + r.w - 1, r.y + 1, 1, r.h - 2}, draw_clr);
}

void canvas::blitfrom(const canvas& c, int from_x, int from_y, int w, int h, int to_x, int to_y) {
    const detail::surface_ref& from = *c.record;
    const detail::surface_ref& to = *record;
    drew(1);
    if (!has_pixels(from) || !has_pixels(to)) return;

    area src{from_x == -1 ? 0 : from_x, from_y == -1 ? 0 : from_y, block_size(w, from.w), block_size(h, from.h)};
    area dst{to_x, to_y, src.w, src.h};
    if (!src.clip_to(from.w, from.h, &dst)) return;
    dst.w = src.w;
    dst.h = src.h;
    if (!dst.clip_to(to.w, to.h, &src)) return;
    drew(dst.w * dst.h);
    // A picture with alpha blends by it; the black key is for those without.
    if (from.alpha)
        pixels::blend(src.in(from), from.stride, dst.in(to), to.stride, static_cast<int>(dst.w),
                      static_cast<int>(dst.h), to.alpha);
    else
        pixels::copy(src.in(from), from.stride, dst.in(to), to.stride, static_cast<int>(dst.w), static_cast<int>(dst.h),
                     c.transp);
}

// One unsigned compare a side, as for the pen; a surface whose lock SDL
// refused has no pixels to read.
int canvas::pixel(int x, int y) const {
    const detail::surface_ref& s = *record;
    drew(1);
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(s.w) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(s.h) || !has_pixels(s))
        return -1;
    return static_cast<int>(s.first[y * s.stride + x] & 0x00FFFFFFu);
}

}  // namespace skorn
