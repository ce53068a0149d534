// bmp.hpp - BMP files, both ways. Writing: a picture of 0x00RRGGBB pixels as
// the bytes of a 24-bit BMP file, byte for byte what SDL 1.2 writes for a
// 32-bit surface: a 14-byte file header and a 40-byte info header, then the
// rows bottom-up as blue, green, red, each padded with zeros to a multiple of
// 4 bytes. Reading: the headers first, which say how far the file is read,
// then those bytes checked against themselves before a single pixel is
// made, then turned into 0x00RRGGBB pixels.
// Internal: canvas::save and canvas::load use it, a test holds the writer to
// SDL's and a fuzz target feeds the reader anything.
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
    le(0, 4);                                         // two reserved words
    le(static_cast<std::uint32_t>(header_bytes), 4);  // where the rows start
    le(40, 4);                                        // the info header's size
    le(static_cast<std::uint32_t>(w), 4);
    le(static_cast<std::uint32_t>(h), 4);  // positive: rows bottom-up
    le(1, 2);                              // planes
    le(24, 2);                             // bits per pixel
    le(0, 4);                              // no compression
    le(static_cast<std::uint32_t>(row * static_cast<std::size_t>(h)), 4);
    le(0, 4);  // pixels per metre, across
    le(0, 4);  // and down
    le(0, 4);  // colours used: no palette
    le(0, 4);  // colours important
    for (int y = h - 1; y >= 0; --y) {
        if (static_cast<std::size_t>(p - chunk) + row > room) {
            if (!put(static_cast<const unsigned char*>(chunk), static_cast<std::size_t>(p - chunk))) return false;
            p = chunk;
        }
        const std::uint32_t* px = first + y * stride;
        for (int x = 0; x < w; ++x) le(px[x], 3);  // blue, green, red
        for (std::size_t pad = static_cast<std::size_t>(w) * 3; pad < row; ++pad) *p++ = 0;
    }
    return put(static_cast<const unsigned char*>(chunk), static_cast<std::size_t>(p - chunk));
}

// ---- reading ----------------------------------------------------------------

// What the reader accepts: uncompressed pictures of 1, 4 or 8 bits a pixel
// with a palette, of 24 bits, and of 32 bits (blue, green, red and one byte
// left out, or BI_BITFIELDS masks that each take a whole byte, in any order);
// rows bottom-up or, with a negative height, top-down; any of the usual
// headers (12, 40, 52, 56, 108 or 124 bytes). The size field of the file
// header and the image size of the info header are not read (writers leave
// them 0 or wrong); alpha is left out. Everything else is refused: other
// compressions (RLE, PNG, JPEG), 16 bits, more than one plane, a size outside
// what a canvas takes, rows, headers or a palette that the bytes do not hold,
// a palette index past the palette.
struct layout {
    int w = 0, h = 0;                 // the picture's size in pixels
    bool top_down = false;            // the first row in the file is the top one
    int bits = 0;                     // a pixel: 1, 4, 8, 24 or 32
    std::size_t first = 0;            // where the rows start in the file
    std::size_t row = 0;              // bytes from one row to the next
    int shift[3] = {16, 8, 0};        // 32 bits: where red, green, blue sit in the little-endian word
    int colours = 0;                  // entries in the palette
    std::uint32_t palette[256] = {};  // 0x00RRGGBB
};

namespace read_detail {
inline std::uint32_t le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
// Where a mask of one whole byte starts; -1 for any other mask.
inline int byte_shift(std::uint32_t mask) {
    for (int s = 0; s < 32; s += 8)
        if (mask == (std::uint32_t{0xFF} << s)) return s;
    return -1;
}
}  // namespace read_detail

// Checks the n bytes at d as a whole file and, if they make a picture of at
// most most_w x most_h pixels, says how in `out`. Reads no byte past d + n.
inline bool check(const unsigned char* d, std::size_t n, long long most_w, long long most_h, layout& out) {
    using read_detail::le;
    if (n < 18 || d[0] != 'B' || d[1] != 'M') return false;
    const std::uint32_t first = le(d + 10, 4);
    const std::uint32_t info = le(d + 14, 4);
    long long w = 0, h = 0;
    std::uint32_t planes = 0, bits = 0, compression = 0, used = 0;
    std::size_t entry = 4;  // bytes of one palette entry
    if (info == 12) {       // the oldest header: unsigned 16-bit sizes, 3-byte palette entries
        if (n < 26) return false;
        w = le(d + 18, 2);
        h = le(d + 20, 2);
        planes = le(d + 22, 2);
        bits = le(d + 24, 2);
        entry = 3;
    } else if (info == 40 || info == 52 || info == 56 || info == 108 || info == 124) {
        if (n < 14 + std::size_t{info}) return false;
        w = static_cast<std::int32_t>(le(d + 18, 4));
        h = static_cast<std::int32_t>(le(d + 22, 4));  // 64-bit: the most negative height turns around
        planes = le(d + 26, 2);
        bits = le(d + 28, 2);
        compression = le(d + 30, 4);
        used = le(d + 46, 4);
    } else {
        return false;
    }
    layout l;
    l.top_down = h < 0;
    if (h < 0) h = -h;
    if (planes != 1 || w < 1 || h < 1 || w > most_w || h > most_h) return false;
    l.w = static_cast<int>(w);
    l.h = static_cast<int>(h);
    l.bits = static_cast<int>(bits);

    std::size_t after = 14 + std::size_t{info};  // the end of the headers
    if (compression == 3) {                      // BI_BITFIELDS: red, green and blue masks
        if (bits != 32) return false;
        if (info == 40) after += 12;
        if (n < after) return false;
        for (int c = 0; c < 3; ++c) l.shift[c] = read_detail::byte_shift(le(d + 54 + 4 * c, 4));
        if (l.shift[0] < 0 || l.shift[1] < 0 || l.shift[2] < 0 || l.shift[0] == l.shift[1] ||
            l.shift[1] == l.shift[2] || l.shift[0] == l.shift[2])
            return false;
    } else if (compression != 0) {
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (first < after || first > n) return false;

    if (bits <= 8) {
        // A palette that counts no colours has as many as the bits can tell
        // apart, or as many as fit before the rows when that is fewer.
        const std::uint32_t most = 1u << bits;
        if (used > most) return false;
        std::size_t count = used ? used : most;
        const std::size_t room = (first - after) / entry;
        if (count > room) {
            if (used) return false;
            count = room;
        }
        if (count == 0) return false;
        l.colours = static_cast<int>(count);
        for (std::size_t i = 0; i < count; ++i) l.palette[i] = le(d + after + i * entry, 3);
    }

    // Every row whole, but the last one's padding may be missing.
    const std::size_t row_bits = static_cast<std::size_t>(w) * bits;
    l.row = (row_bits + 31) / 32 * 4;
    const std::size_t need = l.row * static_cast<std::size_t>(h - 1) + (row_bits + 7) / 8;
    if (need > n - first) return false;
    l.first = first;

    // Indices past a short palette make a lying file.
    if (bits <= 8 && l.colours < (1 << bits)) {
        for (int y = 0; y < l.h; ++y) {
            const unsigned char* p = d + first + l.row * static_cast<std::size_t>(y);
            for (int x = 0; x < l.w; ++x) {
                const int bit = x * l.bits;
                const int index = (p[bit / 8] >> (8 - l.bits - bit % 8)) & ((1 << l.bits) - 1);
                if (index >= l.colours) return false;
            }
        }
    }
    out = l;
    return true;
}

// Turns the checked file's rows into pixels at `first`, `stride` words from
// one row to the next, top row first.
inline void decode(const unsigned char* d, const layout& l, std::uint32_t* first, std::ptrdiff_t stride) {
    for (int y = 0; y < l.h; ++y) {
        const unsigned char* p = d + l.first + l.row * static_cast<std::size_t>(l.top_down ? y : l.h - 1 - y);
        std::uint32_t* px = first + y * stride;
        switch (l.bits) {
            case 24:
                for (int x = 0; x < l.w; ++x, p += 3) px[x] = read_detail::le(p, 3);
                break;
            case 32:
                for (int x = 0; x < l.w; ++x, p += 4) {
                    const std::uint32_t v = read_detail::le(p, 4);
                    px[x] =
                        ((v >> l.shift[0]) & 255u) << 16 | ((v >> l.shift[1]) & 255u) << 8 | ((v >> l.shift[2]) & 255u);
                }
                break;
            default:  // a palette
                for (int x = 0; x < l.w; ++x) {
                    const int bit = x * l.bits;
                    px[x] = l.palette[(p[bit / 8] >> (8 - l.bits - bit % 8)) & ((1 << l.bits) - 1)];
                }
        }
    }
}

// The most bytes a file of a picture of at most w x h can need: 32 bits a
// pixel, and room for the largest headers with a palette and an ICC profile.
constexpr std::size_t most_file_bytes(long long w, long long h) {
    return (std::size_t{1} << 20) + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

// The headers at their longest: the file header, a 124-byte info header
// and the three masks a 40-byte one may be followed by.
constexpr std::size_t most_header_bytes = 14 + 124 + 12;

// How many bytes of a file check needs, given its first n at d: the headers
// first, then as many as they declare (where the rows start, plus the rows);
// 0 for a file whose headers already say it is no picture of at most
// most_w x most_h. So a file is read no further than its headers declare.
// Only the fields that size the file are looked at: check judges the rest.
inline std::size_t wanted_bytes(const unsigned char* d, std::size_t n, long long most_w, long long most_h) {
    using read_detail::le;
    if (n < most_header_bytes) return most_header_bytes;  // (a shorter file ends the reading here)
    if (d[0] != 'B' || d[1] != 'M') return 0;
    const std::uint32_t info = le(d + 14, 4);
    long long w = 0, h = 0, bits = 0;
    if (info == 12) {
        w = le(d + 18, 2);
        h = le(d + 20, 2);
        bits = le(d + 24, 2);
    } else if (info == 40 || info == 52 || info == 56 || info == 108 || info == 124) {
        w = static_cast<std::int32_t>(le(d + 18, 4));
        h = static_cast<std::int32_t>(le(d + 22, 4));
        bits = le(d + 28, 2);
    } else {
        return 0;
    }
    if (h < 0) h = -h;
    if (w < 1 || h < 1 || w > most_w || h > most_h || bits < 1 || bits > 32) return 0;
    // In 64 bits, which no header can overflow (a page's size_t has 32).
    const long long row = (w * bits + 31) / 32 * 4;
    const long long all = static_cast<long long>(le(d + 10, 4)) + row * h;
    if (static_cast<unsigned long long>(all) > most_file_bytes(most_w, most_h)) return 0;
    return static_cast<std::size_t>(all) > n ? static_cast<std::size_t>(all) : n;
}

}  // namespace bmp
}  // namespace skorn

#endif
