// Frames as the program tests see them: the reader of the BMP files that the
// replay tool and the library's save write.
#ifndef SKORN_TEST_BMP_FILE_HPP
#define SKORN_TEST_BMP_FILE_HPP

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture.hpp"

namespace program_test {

using skorn_test::picture;

inline std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}
inline int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 255); }
inline int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 255); }
inline int blue(std::uint32_t p) { return static_cast<int>(p & 255); }

namespace bmp_detail {
inline std::uint32_t le(const std::string& d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
    return v;
}
}  // namespace bmp_detail

// Reads an uncompressed 24- or 32-bit BMP; an empty picture if it cannot.
inline picture load_bmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return {};
    const std::uint32_t offset = bmp_detail::le(d, 10, 4);
    const int w = static_cast<int>(bmp_detail::le(d, 18, 4));
    const int raw_h = static_cast<int>(bmp_detail::le(d, 22, 4));
    const int bpp = static_cast<int>(bmp_detail::le(d, 28, 2));
    const std::uint32_t compression = bmp_detail::le(d, 30, 4);
    // 32-bit pictures may say BI_BITFIELDS; SDL writes them in BGRA order.
    if ((bpp != 24 && bpp != 32) || (compression != 0 && compression != 3) || w <= 0) return {};
    const int h = raw_h < 0 ? -raw_h : raw_h;
    const std::size_t stride = (static_cast<std::size_t>(w) * (bpp / 8) + 3) / 4 * 4;
    if (d.size() < offset + stride * static_cast<std::size_t>(h)) return {};
    picture p(w, h);
    for (int y = 0; y < h; ++y) {
        const int row = raw_h < 0 ? y : h - 1 - y;  // bottom-up unless the height is negative
        const std::size_t base = offset + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < w; ++x)
            p.at(x, y) = bmp_detail::le(d, base + static_cast<std::size_t>(x) * (bpp / 8), 3);
    }
    return p;
}

}  // namespace program_test

#endif
