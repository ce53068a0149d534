// shapes.cpp - circles, ellipses and triangles round the pen; the rows each
// covers, cut to the picture, are in shapes.hpp.
#include <algorithm>

#include "graphics.hpp"
#include "library.hpp"
#include "shapes.hpp"

namespace skorn {

namespace {

using lib::drew;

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
    drew(round_cost(*record, r, r, false));
    shapes::circle(target_of(*record, draw_clr), pt_x, pt_y, r, false);
}
void canvas::draw_filled_circle(int r) {
    drew(round_cost(*record, r, r, true));
    shapes::circle(target_of(*record, draw_clr), pt_x, pt_y, r, true);
}
void canvas::draw_ellipse(int rx, int ry) {
    drew(round_cost(*record, rx, ry, false));
    shapes::ellipse(target_of(*record, draw_clr), pt_x, pt_y, rx, ry, false);
}
void canvas::draw_filled_ellipse(int rx, int ry) {
    drew(round_cost(*record, rx, ry, true));
    shapes::ellipse(target_of(*record, draw_clr), pt_x, pt_y, rx, ry, true);
}

void canvas::draw_triangle(int x1, int y1, int x2, int y2) {
    drew(triangle_cost(*record, x1, y1, x2, y2, false));
    const shapes::target t = target_of(*record, draw_clr);
    if (t.w == 0) return;
    const long long ax = pt_x + static_cast<long long>(x1), ay = pt_y + static_cast<long long>(y1);
    const long long bx = pt_x + static_cast<long long>(x2), by = pt_y + static_cast<long long>(y2);
    shapes::line(t, pt_x, pt_y, x1, y1);
    shapes::line(t, ax, ay, bx - ax, by - ay);
    shapes::line(t, bx, by, pt_x - bx, pt_y - by);
}

void canvas::draw_filled_triangle(int x1, int y1, int x2, int y2) {
    drew(triangle_cost(*record, x1, y1, x2, y2, true));
    shapes::fill_triangle(target_of(*record, draw_clr), {pt_x, pt_y},
                          {pt_x + static_cast<long long>(x1), pt_y + static_cast<long long>(y1)},
                          {pt_x + static_cast<long long>(x2), pt_y + static_cast<long long>(y2)});
}

}  // namespace skorn
