// shapes.hpp - the library's pixel rules for circles, ellipses, triangles and
// cut lines, written once over a picture's first pixel and stride for every
// platform. Internal: only shapes.cpp includes it (and the benchmarks).
//
// Every shape is cut to the picture: each works out, row by row for the rows
// in view only, which run of pixels it covers, so a shape of any size costs
// what its visible rows cost. Positions and sizes come in as 64-bit numbers
// (an int pen plus an int vector never wraps there); products that can
// outgrow 64 bits (a radius of INT_MAX squared times another, a cross
// product of two 33-bit vectors) are taken in 128 bits.
#ifndef SKORN_SHAPES_HPP
#define SKORN_SHAPES_HPP

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "pixels.hpp"

namespace skorn {
namespace shapes {

__extension__ typedef __int128 wide;
__extension__ typedef unsigned __int128 uwide;

// A picture to draw on and the colour to draw with.
struct target {
    std::uint32_t* first;
    std::ptrdiff_t stride;
    long long w, h;
    std::uint32_t colour;

    // Columns x0 to x1 of row y (a row in view), cut to the picture.
    void run(long long y, long long x0, long long x1) const {
        x0 = std::max(x0, 0LL);
        x1 = std::min(x1, w - 1);
        if (x0 > x1) return;
        std::uint32_t* p = first + y * stride + x0;
        // A rim's runs are mostly a pixel or two: stored here, without a call.
        if (x1 - x0 < 2) {
            p[0] = colour;
            p[x1 - x0] = colour;
            return;
        }
        pixels::fill(p, stride, static_cast<int>(x1 - x0 + 1), 1, colour);
    }
};

// ---- circles and ellipses -----------------------------------------------------
//
// A round shape is given by its half-width on each row: the largest |dx|
// covered on row dy from the centre, -1 for a row it does not reach. Only
// half-widths up to `cap` matter (cap is past the picture on both sides of
// the centre), so larger ones are cut to cap and every sum stays small.

// floor(sqrt(v)) for 0 <= v < cap * cap.
inline long long isqrt_below(long long v) {
    auto d = static_cast<long long>(std::sqrt(static_cast<double>(v)));
    while (d * d > v) --d;
    while ((d + 1) * (d + 1) <= v) ++d;
    return d;
}

// A circle of radius r >= 0: dx*dx + dy*dy <= r*r + r.
struct circle_rows {
    long long rr;  // r*r + r: below 2^63 for any int r
    long long cap;
    long long half(long long dy) const {
        const long long left = rr - dy * dy;  // |dy| is a row in view or one past
        if (left < 0) return -1;
        if (left >= cap * cap) return cap;
        return isqrt_below(left);
    }
    // The same, stepped from the row before's answer: over a whole circle the
    // steps add up to its width and height, with no square root.
    long long half(long long dy, long long before) const {
        const long long left = rr - dy * dy;
        if (left < 0) return -1;
        if (left >= cap * cap) return cap;
        long long d = std::min(std::max(before, 0LL), cap - 1);
        while (d * d > left) --d;
        while ((d + 1) * (d + 1) <= left) ++d;
        return d;
    }
};

// An ellipse of half-axes rx + 1/2 and ry + 1/2 (rx, ry >= 0): with
// a = 2rx + 1 and b = 2ry + 1, 4 dx^2 b^2 + 4 dy^2 a^2 <= a^2 b^2. With
// rx = ry = r this is the circle's rule.
struct ellipse_rows {
    uwide a2, b2;  // a*a, b*b: each below 2^64
    long long cap;
    long long half(long long dy) const {
        const uwide dy4 = static_cast<uwide>(4 * dy * dy);
        if (dy4 > b2) return -1;
        const uwide room = a2 * (b2 - dy4);  // below 2^128
        const auto fits = [&](long long d) { return static_cast<uwide>(4 * d * d) * b2 <= room; };
        if (fits(cap)) return cap;
        // An estimate in floating point, then exact steps to the answer.
        const double est = std::sqrt(static_cast<double>(room) / (4.0 * static_cast<double>(b2)));
        auto d = std::min(static_cast<long long>(est), cap - 1);
        while (d > 0 && !fits(d)) --d;
        while (d + 1 < cap && fits(d + 1)) ++d;
        return d;
    }
    long long half(long long dy, long long) const { return half(dy); }
};

// Rows of a round shape of half-height ry centred at (cx, cy), filled or as
// its rim: the covered pixels with a 4-neighbour outside. A rim pixel has
// |dx| equal to its row's half-width, or greater than the half-width of the
// row above or below, so each row of the rim is one run or two.
template <class Rows>
void round_shape(const target& t, long long cx, long long cy, long long ry, const Rows& rows, bool filled) {
    const long long y0 = std::max(cy - ry, 0LL), y1 = std::min(cy + ry, t.h - 1);
    if (y0 > y1) return;
    long long above = rows.half(y0 - 1 - cy), here = rows.half(y0 - cy);
    for (long long y = y0; y <= y1; ++y) {
        const long long below = rows.half(y + 1 - cy, here);
        if (here >= 0) {
            const long long inner = filled ? 0 : std::min(here, std::min(above, below) + 1);
            if (inner == 0) {
                t.run(y, cx - here, cx + here);
            } else {
                t.run(y, cx - here, cx - inner);
                t.run(y, cx + inner, cx + here);
            }
        }
        above = here;
        here = below;
    }
}

// The cap for a shape centred at cx: one past the farther side of the picture.
inline long long cap_for(const target& t, long long cx) { return std::max(cx, t.w - 1 - cx) + 1; }

inline void circle(const target& t, long long cx, long long cy, long long r, bool filled) {
    if (r < 0) return;
    round_shape(t, cx, cy, r, circle_rows{r * r + r, cap_for(t, cx)}, filled);
}

inline void ellipse(const target& t, long long cx, long long cy, long long rx, long long ry, bool filled) {
    if (rx < 0 || ry < 0) return;
    const auto a = static_cast<uwide>(2 * rx + 1), b = static_cast<uwide>(2 * ry + 1);
    round_shape(t, cx, cy, ry, ellipse_rows{a * a, b * b, cap_for(t, cx)}, filled);
}

// ---- lines --------------------------------------------------------------------

// The library's line from (x0, y0) along (dx, dy), wherever it starts, with
// only its pixels inside drawn: pixel i (0 to steps) lies i steps along the
// main axis and floor(i * shifts / steps) along the side, as the pen's walk
// paints them. The range of i inside is worked out first, then walked.
inline void line(const target& t, long long x0, long long y0, long long dx, long long dy) {
    const long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const bool x_main = ax >= ay;
    const long long steps = x_main ? ax : ay, shifts = x_main ? ay : ax;
    const bool main_up = (x_main ? dx : dy) > 0, side_up = (x_main ? dy : dx) > 0;
    const long long main_at = x_main ? x0 : y0, side_at = x_main ? y0 : x0;
    const long long main_max = (x_main ? t.w : t.h) - 1, side_max = (x_main ? t.h : t.w) - 1;

    // Along the main axis: main_at +- i within [0, main_max].
    long long i0 = 0, i1 = steps;
    if (main_up) {
        i0 = std::max(i0, -main_at);
        i1 = std::min(i1, main_max - main_at);
    } else {
        i0 = std::max(i0, main_at - main_max);
        i1 = std::min(i1, main_at);
    }
    // Along the side: k = floor(i * shifts / steps) within [k0, k1].
    long long k0 = side_up ? -side_at : side_at - side_max;
    long long k1 = side_up ? side_max - side_at : side_at;
    k0 = std::max(k0, 0LL);
    k1 = std::min(k1, shifts);
    if (k0 > k1 || i0 > i1) return;
    if (shifts > 0) {
        // k >= k0 from i = ceil(k0 * steps / shifts); k <= k1 up to i * shifts < (k1 + 1) * steps.
        const wide from = (static_cast<wide>(k0) * steps + shifts - 1) / shifts;
        const wide to = (static_cast<wide>(k1 + 1) * steps - 1) / shifts;
        if (from > i1 || to < i0) return;
        i0 = std::max(i0, static_cast<long long>(from));
        i1 = std::min(i1, static_cast<long long>(to));
    }

    const long long shifted = steps ? static_cast<long long>(static_cast<wide>(i0) * shifts / steps) : 0;
    long long len = steps ? static_cast<long long>(static_cast<wide>(i0) * shifts % steps) : 0;
    const long long mx = main_up ? main_at + i0 : main_at - i0;
    const long long sx = side_up ? side_at + shifted : side_at - shifted;
    const std::ptrdiff_t xstep = dx > 0 ? 1 : -1, ystep = dy > 0 ? t.stride : -t.stride;
    const std::ptrdiff_t main_step = x_main ? xstep : ystep, side_step = x_main ? ystep : xstep;
    std::uint32_t* p = t.first + (x_main ? sx : mx) * t.stride + (x_main ? mx : sx);
    *p = t.colour;
    for (long long i = i0; i < i1; ++i) {
        p += main_step;
        len += shifts;
        if (len >= steps) {
            p += side_step;
            len -= steps;
        }
        *p = t.colour;
    }
}

// ---- triangles ----------------------------------------------------------------
//
// With the corners in clockwise order on the screen (y grows down), a pixel
// centre p is inside when, for each edge a -> b,
//     E(p) = (b.x - a.x)(p.y - a.y) - (b.y - a.y)(p.x - a.x) >= 0,
// and strictly so on an edge that is neither a left edge (going up) nor a
// top one (level, going right). An edge shared by two triangles runs one way
// in one and the other way in the other, so exactly one of them takes it.
//
// On row y, an edge going down (b.y > a.y) bounds x from above and one going
// up bounds it from below, at floor(M / |b.y - a.y|) with
// M = (b.x - a.x)(y - a.y) + (b.y - a.y) a.x - (0 or 1); from row to row M
// grows by b.x - a.x, so the bound steps by a quotient and a remainder.

struct point {
    long long x, y;
};

class edge {
public:
    // The edge a -> b bounding a clockwise triangle, from row y.
    edge(point a, point b, long long y) {
        const long long ex = b.x - a.x, ey = b.y - a.y;
        const bool taken = ey < 0 || (ey == 0 && ex > 0);
        level_ = ey == 0;
        upper_ = ey > 0;
        ex_ = ex;
        ay_ = a.y;
        strict_ = !taken;
        if (level_) return;
        d_ = ey < 0 ? -ey : ey;
        const wide m = static_cast<wide>(ex) * (y - a.y) + static_cast<wide>(ey) * a.x - (taken ? 0 : 1);
        q_ = m / d_;
        r_ = static_cast<long long>(m % d_);
        if (r_ < 0) {
            r_ += d_;
            --q_;
        }
        qs_ = ex / d_;
        rs_ = ex % d_;
        if (rs_ < 0) {
            rs_ += d_;
            --qs_;
        }
    }

    // Narrows [lo, hi] to what this edge allows on row y.
    void bound(long long y, wide& lo, wide& hi) const {
        if (level_) {
            // The rows beyond a level edge are outside the triangle's rows;
            // on its own row it counts only if it is a top edge.
            if (y == ay_ && strict_) hi = lo - 1;
        } else if (upper_) {
            hi = std::min(hi, q_);
        } else {
            lo = std::max(lo, -q_);
        }
    }

    void next_row() {
        if (level_) return;
        q_ += qs_;
        r_ += rs_;
        if (r_ >= d_) {
            r_ -= d_;
            ++q_;
        }
    }

private:
    wide q_ = 0;
    long long r_ = 0, d_ = 1, qs_ = 0, rs_ = 0, ex_ = 0, ay_ = 0;
    bool level_ = false, upper_ = false, strict_ = false;
};

inline void fill_triangle(const target& t, point a, point b, point c) {
    const wide cross = static_cast<wide>(b.x - a.x) * (c.y - a.y) - static_cast<wide>(b.y - a.y) * (c.x - a.x);
    if (cross == 0) return;
    if (cross < 0) std::swap(b, c);
    const long long y0 = std::max(std::min({a.y, b.y, c.y}), 0LL);
    const long long y1 = std::min(std::max({a.y, b.y, c.y}), t.h - 1);
    if (y0 > y1) return;
    edge e[3] = {edge(a, b, y0), edge(b, c, y0), edge(c, a, y0)};
    for (long long y = y0; y <= y1; ++y) {
        wide lo = 0, hi = t.w - 1;
        for (const edge& one : e) one.bound(y, lo, hi);
        if (lo <= hi) t.run(y, static_cast<long long>(lo), static_cast<long long>(hi));
        for (edge& one : e) one.next_row();
    }
}

}  // namespace shapes
}  // namespace skorn

#endif
