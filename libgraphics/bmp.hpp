// bmp.hpp - a picture of 0x00RRGGBB pixels as the bytes of a 24-bit BMP
// file, byte for byte what SDL 1.2 writes for a 32-bit surface: a 14-byte file
// header and a 40-byte info header, then the rows bottom-up as blue, green,
// red, each padded with zeros to a multiple of 4 bytes. Internal: the browser
// build writes its files with it, and a test holds it to SDL's.
#ifndef SKORN_BMP_HPP
#define SKORN_BMP_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skorn {
namespace bmp {

inline std::vector<unsigned char> encode(const std::uint32_t* first, std::ptrdiff_t stride, int w, int h) {
    const std::size_t row = static_cast<std::size_t>(w) * 3, pitch = (row + 3) & ~std::size_t{3};
    const std::size_t offset = 14 + 40, size = offset + pitch * static_cast<std::size_t>(h);
    std::vector<unsigned char> out;
    out.reserve(size);
    const auto le = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    le(static_cast<std::uint32_t>(size), 4);
    le(0, 4);                                          // two reserved words
    le(static_cast<std::uint32_t>(offset), 4);
    le(40, 4);                                         // the info header's size
    le(static_cast<std::uint32_t>(w), 4);
    le(static_cast<std::uint32_t>(h), 4);              // positive: rows bottom-up
    le(1, 2);                                          // planes
    le(24, 2);                                         // bits per pixel
    le(0, 4);                                          // no compression
    le(static_cast<std::uint32_t>(pitch * static_cast<std::size_t>(h)), 4);
    le(0, 4);                                          // pixels per metre, across
    le(0, 4);                                          // and down
    le(0, 4);                                          // colours used: no palette
    le(0, 4);                                          // colours important
    for (int y = h - 1; y >= 0; --y) {
        const std::uint32_t* p = first + y * stride;
        for (int x = 0; x < w; ++x) le(p[x], 3);       // blue, green, red
        for (std::size_t pad = row; pad < pitch; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace bmp
}  // namespace skorn

#endif
