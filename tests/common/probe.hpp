// The one way the tests, the fuzz target and the benchmarks reach a canvas's
// protected parts: a class derived from canvas may name them, and the
// pointers to members it forms read them on any canvas. Plain C++ on the
// library's own record, so every backend's tests share it; the SDL
// surface behind a record, where there is one, is the caller's to cast.
#ifndef SKORN_TEST_PROBE_HPP
#define SKORN_TEST_PROBE_HPP

#include <cstdint>

#include "graphics.hpp"
#include "picture.hpp"

namespace skorn_test {

struct canvas_probe : skorn::canvas {
    static const skorn::detail::surface_ref& record_of(const canvas& c) { return *(c.*(&canvas_probe::record)); }
    static int colour(const canvas& c) { return c.*(&canvas_probe::draw_clr); }
    static bool switch_on(const canvas& c) { return c.*(&canvas_probe::transp); }
    static int text_scale(const canvas& c) { return c.*(&canvas_probe::text_k); }
    // The picture as the library stores it (an empty one without pixels).
    static picture read(const canvas& c) {
        const skorn::detail::surface_ref& s = record_of(c);
        if (!s.native) return {};
        picture p(s.w, s.h);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) p.at(x, y) = s.first[y * s.stride + x];
        return p;
    }
    static void write(canvas& c, const picture& p) {
        const skorn::detail::surface_ref& s = record_of(c);
        for (int y = 0; y < s.h && y < p.h; ++y)
            for (int x = 0; x < s.w && x < p.w; ++x) s.first[y * s.stride + x] = p.at(x, y);
    }
    // Hands a canvas a surface made elsewhere, as the screen gets its own.
    static void attach_to(canvas& c, skorn::detail::native_surface* s, bool owned) {
        void (canvas::*attach_fn)(skorn::detail::native_surface*, bool) = &canvas_probe::attach;
        (c.*attach_fn)(s, owned);
    }
};

}  // namespace skorn_test

#endif
