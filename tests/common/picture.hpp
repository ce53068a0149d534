// A whole picture as the tests compare it: 0x00RRGGBB per pixel, row after
// row, without any row padding. Plain C++, so the browser build of the
// library cases shares it with the desktop tests.
#ifndef SKORN_TEST_PICTURE_HPP
#define SKORN_TEST_PICTURE_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skorn_test {

struct picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;

    picture() = default;
    picture(int w, int h, std::uint32_t fill = 0) : w(w), h(h), px(std::size_t(w) * h, fill) {}
    std::uint32_t& at(int x, int y) { return px[std::size_t(y) * w + x]; }
    std::uint32_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
    // Fills columns x0..x1 and rows y0..y1, both ends included.
    void fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) at(x, y) = c;
    }
    bool operator==(const picture& o) const { return w == o.w && h == o.h && px == o.px; }
};

}  // namespace skorn_test

#endif
