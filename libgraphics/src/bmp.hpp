// bmp.hpp - a picture of 0x00RRGGBB pixels as the bytes of a 24-bit BMP
// file, byte for byte what SDL 1.2 writes for a 32-bit surface: a 14-byte file
// header and a 40-byte info header, then the rows bottom-up as blue, green,
// red, each padded with zeros to a multiple of 4 bytes. Internal: canvas::save
// writes every file with it, and a test holds it to SDL's.
#ifndef SKORN_BMP_HPP
#define SKORN_BMP_HPP

#include <cstddef>
#include <cstdint>

namespace skorn {
namespace bmp {

constexpr std::size_t header_bytes = 14 + 40;

// Bytes in one row of the file: 3 a pixel, padded with zeros to a multiple of 4.
constexpr std::size_t row_bytes(int w) { return (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3}; }

// The whole file's size (at most 1.6 GB for the largest canvas).
constexpr std::size_t file_bytes(int w, int h) { return header_bytes + row_bytes(w) * static_cast<std::size_t>(h); }

// Hands the file to put(bytes, n) in pieces gathered in `room` bytes at
// `chunk` (room for the headers and for one row at least): the headers, then
// the rows bottom-up. False as soon as put returns false, or when a row does
// not fit.
template <class Put>
bool write(const std::uint32_t* first, std::ptrdiff_t stride, int w, int h, unsigned char* chunk, std::size_t room,
           Put put) {
    const std::size_t row = row_bytes(w);
    if (room < header_bytes || room < row) return false;
    unsigned char* p = chunk;
    const auto le = [&p](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) *p++ = static_cast<unsigned char>(v >> (8 * i));
    };
    *p++ = 'B';
    *p++ = 'M';
    le(static_cast<std::uint32_t>(file_bytes(w, h)), 4);
    le(0, 4);                                          // two reserved words
    le(static_cast<std::uint32_t>(header_bytes), 4);   // where the rows start
    le(40, 4);                                         // the info header's size
    le(static_cast<std::uint32_t>(w), 4);
    le(static_cast<std::uint32_t>(h), 4);              // positive: rows bottom-up
    le(1, 2);                                          // planes
    le(24, 2);                                         // bits per pixel
    le(0, 4);                                          // no compression
    le(static_cast<std::uint32_t>(row * static_cast<std::size_t>(h)), 4);
    le(0, 4);                                          // pixels per metre, across
    le(0, 4);                                          // and down
    le(0, 4);                                          // colours used: no palette
    le(0, 4);                                          // colours important
    for (int y = h - 1; y >= 0; --y) {
        if (static_cast<std::size_t>(p - chunk) + row > room) {
            if (!put(static_cast<const unsigned char*>(chunk), static_cast<std::size_t>(p - chunk))) return false;
            p = chunk;
        }
        const std::uint32_t* px = first + y * stride;
        for (int x = 0; x < w; ++x) le(px[x], 3);        // blue, green, red
        for (std::size_t pad = static_cast<std::size_t>(w) * 3; pad < row; ++pad) *p++ = 0;
    }
    return put(static_cast<const unsigned char*>(chunk), static_cast<std::size_t>(p - chunk));
}

}  // namespace bmp
}  // namespace skorn

#endif
