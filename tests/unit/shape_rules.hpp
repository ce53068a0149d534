// The shapes' documented pixel rules, one pixel at a time, straight from
// their definitions (in 128-bit arithmetic, so any int is fine): what the
// library's row-by-row drawing must agree with.
#ifndef SKORN_TEST_SHAPE_RULES_HPP
#define SKORN_TEST_SHAPE_RULES_HPP

#include <algorithm>
#include <functional>

namespace skorn_test {

__extension__ typedef __int128 wide;

// (dx, dy) from the centre is in the filled ellipse of half-axes rx + 1/2 and
// ry + 1/2 (a circle when rx = ry: dx^2 + dy^2 <= r^2 + r).
inline bool in_ellipse(long long dx, long long dy, long long rx, long long ry) {
    if (rx < 0 || ry < 0) return false;
    // Offsets are a picture's (below 2^16); a*a*b*b needs all 128 bits.
    __extension__ typedef unsigned __int128 uwide;
    const uwide a = 2 * static_cast<uwide>(rx) + 1, b = 2 * static_cast<uwide>(ry) + 1;
    const uwide ddx = static_cast<uwide>(4 * dx * dx), ddy = static_cast<uwide>(4 * dy * dy);
    return ddx * b * b + ddy * a * a <= a * a * b * b;
}

inline bool in_circle(long long dx, long long dy, long long r) {
    if (r < 0) return false;
    return static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy <= static_cast<wide>(r) * r + r;
}

// On the rim of a filled shape: inside, with a neighbour across an edge outside.
inline bool on_rim(const std::function<bool(long long, long long)>& in, long long dx, long long dy) {
    return in(dx, dy) && !(in(dx - 1, dy) && in(dx + 1, dy) && in(dx, dy - 1) && in(dx, dy + 1));
}

// The pixel (px, py) is in the filled triangle a, b, c: its centre strictly
// inside, or on a top edge (level, the triangle below it) or a left edge.
inline bool in_triangle(long long ax, long long ay, long long bx, long long by, long long cx, long long cy, long long px,
                        long long py) {
    const auto cross = [](wide ux, wide uy, wide vx, wide vy) { return ux * vy - uy * vx; };
    const wide area = cross(bx - ax, by - ay, cx - ax, cy - ay);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(bx, cx);
        std::swap(by, cy);
    }
    const long long xs[] = {ax, bx, cx, ax}, ys[] = {ay, by, cy, ay};
    for (int i = 0; i < 3; ++i) {
        const wide ex = xs[i + 1] - xs[i], ey = ys[i + 1] - ys[i];
        const wide e = cross(ex, ey, static_cast<wide>(px) - xs[i], static_cast<wide>(py) - ys[i]);
        // A point right of a clockwise edge on screen (y down) is inside.
        const bool top_left = ey < 0 || (ey == 0 && ex > 0);
        if (e < 0 || (e == 0 && !top_left)) return false;
    }
    return true;
}

// The pixel (px, py) is on the library's line from (x0, y0) along (dx, dy):
// pixel i of it is i steps along the longer axis (x on a tie) and
// floor(i * shorter / longer) along the other.
inline bool on_line(long long x0, long long y0, long long dx, long long dy, long long px, long long py) {
    const long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const bool x_main = ax >= ay;
    const long long steps = x_main ? ax : ay, shifts = x_main ? ay : ax;
    const long long main_dir = (x_main ? dx : dy) > 0 ? 1 : -1, side_dir = (x_main ? dy : dx) > 0 ? 1 : -1;
    const long long i = ((x_main ? px - x0 : py - y0)) * main_dir;
    if (i < 0 || i > steps) return false;
    const wide k = steps ? static_cast<wide>(i) * shifts / steps : 0;
    return static_cast<wide>((x_main ? py - y0 : px - x0)) * side_dir == k;
}

}  // namespace skorn_test

#endif
