// png.cpp - PNG files through stb's decoder and writer (Debian's libstb-dev),
// compiled here and nowhere else: only the PNG decoder, reading from memory
// (the platform layer reads the file), and the PNG writer handing its bytes
// back. What stb leaves unchecked (CRCs, sizes before it allocates) is
// checked here first.
#include "png.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pixels.hpp"

// stb's own code is not ours to keep warning-free.
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 32767
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace skorn {
namespace png {

const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};

namespace {

std::uint32_t be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
        static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool is_type(const unsigned char* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

// A chunk's type is four ASCII letters; its length at most 2^31 - 1.
bool plausible_chunk(const unsigned char* p) {
    if (be32(p) > 0x7FFFFFFFu) return false;
    for (int i = 4; i < 8; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i] | 0x20);
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

// IHDR's size, inside the limits; the signature and the chunk's head are
// checked (its CRC is, with every other one, in `read`).
bool size_of(const unsigned char* d, std::size_t n, long long max_w, long long max_h, std::uint32_t& w,
             std::uint32_t& h) {
    if (n < header_bytes || std::memcmp(d, signature, 8) != 0 || be32(d + 8) != 13 || !is_type(d + 12, "IHDR"))
        return false;
    w = be32(d + 16);
    h = be32(d + 20);
    return w >= 1 && h >= 1 && w <= max_w && h <= max_h;
}

// The most a file of this picture should take: its pixels at 16-bit RGBA,
// stored uncompressed, twice over, and room for any other chunks.
unsigned long long most_file_bytes(std::uint32_t w, std::uint32_t h) {
    return 2ULL * h * (1 + 8ULL * w) + (64ULL << 20);
}

// CRC-32 of PNG (and zlib), a table of 8 slices: 8 bytes a step.
struct crc_tables {
    std::uint32_t t[8][256];
    constexpr crc_tables() : t() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};
constexpr crc_tables crc = crc_tables();

std::uint32_t crc32(const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t a = c ^ (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        c = crc.t[7][a & 0xFF] ^ crc.t[6][(a >> 8) & 0xFF] ^ crc.t[5][(a >> 16) & 0xFF] ^ crc.t[4][a >> 24] ^
            crc.t[3][p[4]] ^ crc.t[2][p[5]] ^ crc.t[1][p[6]] ^ crc.t[0][p[7]];
    }
    for (; n > 0; --n, ++p) c = crc.t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Channels of each colour type (0 where the type is none).
int channels(unsigned type) {
    switch (type) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

image::~image() { stbi_image_free(rgba); }

// Walks the chunks read so far; past them it asks for the next chunk's head
// or, when the file goes on, twice what it has, so that a file of many
// small chunks is walked a few times, not once a chunk.
std::size_t wanted_bytes(const unsigned char* d, std::size_t n, long long max_w, long long max_h) {
    if (n < header_bytes) return header_bytes;
    std::uint32_t w = 0, h = 0;
    if (!size_of(d, n, max_w, max_h, w, h)) return 0;
    const unsigned long long most = most_file_bytes(w, h);
    unsigned long long at = 8;
    while (at + 8 <= n) {
        if (!plausible_chunk(d + at)) return 0;
        const unsigned long long end = at + 12 + be32(d + at);
        if (end > most) return 0;
        if (is_type(d + at + 4, "IEND")) return static_cast<std::size_t>(end);
        at = end;
    }
    return static_cast<std::size_t>(std::min(std::max(at + 8, 2ULL * n), most));
}

bool read(const unsigned char* d, std::size_t n, long long max_w, long long max_h, image& out) {
    std::uint32_t w = 0, h = 0;
    if (!size_of(d, n, max_w, max_h, w, h)) return false;
    const unsigned type = d[25], depth = d[24];
    const int ch = channels(type);
    if (ch == 0) return false;
    // Every chunk whole with its CRC, IHDR first, IEND last; the bytes of
    // IDAT counted.
    unsigned long long at = 8, idat = 0, palette_at = 0, trns = 0;
    bool ended = false;
    while (!ended) {
        if (at + 12 > n || !plausible_chunk(d + at)) return false;
        const std::uint32_t len = be32(d + at);
        if (at + 12 + len > n) return false;
        if (crc32(d + at + 4, 4 + static_cast<std::size_t>(len)) != be32(d + at + 8 + len)) return false;
        if (is_type(d + at + 4, "IDAT")) idat += len;
        if (is_type(d + at + 4, "PLTE") && !palette_at) palette_at = at;
        if (is_type(d + at + 4, "tRNS")) trns = len;
        ended = is_type(d + at + 4, "IEND");
        at += 12 + len;
    }
    // zlib's stream makes at most 1032 bytes of every one it holds: a file
    // whose data cannot hold its pixels is refused before stb allocates
    // room for them (which it sizes by the header alone).
    const unsigned long long pixel_bytes =
        (static_cast<unsigned long long>(w) * h * static_cast<unsigned>(ch) * depth) / 8;
    if (pixel_bytes > idat * 1032 + 1032) return false;

    // stb leaves the palette's entries past those the file gives unset, and
    // reads them for an index past the palette: the decoder gets a copy of
    // the file whose palette is padded with black to every index the depth
    // allows (stb checks no CRC).
    std::vector<unsigned char> padded;
    if (type == 3 && palette_at && depth <= 8) {
        const std::size_t len = be32(d + palette_at), full = 3u << depth;
        if (trns > len / 3) return false;  // which stb checks against the palette it gets
        if (len < full && len % 3 == 0) {
            try {
                padded.reserve(n + full - len);
            } catch (...) {
                return false;
            }
            const std::size_t data = static_cast<std::size_t>(palette_at) + 8;
            padded.assign(d, d + data + len);
            padded.resize(data + full, 0);
            padded.insert(padded.end(), d + data + len, d + n);
            const auto l = static_cast<std::uint32_t>(full);
            for (int i = 0; i < 4; ++i)
                padded[static_cast<std::size_t>(palette_at) + static_cast<std::size_t>(i)] =
                    static_cast<unsigned char>(l >> (24 - 8 * i));
            d = padded.data();
            n = padded.size();
        }
    }
    int x = 0, y = 0, comp = 0;
    unsigned char* rgba =
        stbi_load_from_memory(d, static_cast<int>(std::min<std::size_t>(n, 0x7FFFFFFF)), &x, &y, &comp, 4);
    if (!rgba) return false;
    if (x != static_cast<int>(w) || y != static_cast<int>(h)) {
        stbi_image_free(rgba);
        return false;
    }
    out.rgba = rgba;
    out.w = x;
    out.h = y;
    const std::size_t count = static_cast<std::size_t>(x) * static_cast<std::size_t>(y);
    unsigned char opaque = 255;
    for (std::size_t i = 0; i < count; ++i) opaque &= rgba[4 * i + 3];
    out.alpha = opaque != 255;
    return true;
}

// A loop for each case, each without a branch, so the compiler widens them.
void to_pixels(const image& p, std::uint32_t* first, std::ptrdiff_t stride, bool keep_alpha) {
    const unsigned char* s = p.rgba;
    const auto rgb = [](const unsigned char* q) {
        return static_cast<std::uint32_t>(q[0]) << 16 | static_cast<std::uint32_t>(q[1]) << 8 | q[2];
    };
    for (int y = 0; y < p.h; ++y, first += stride, s += 4 * static_cast<std::size_t>(p.w)) {
        if (keep_alpha || !p.alpha) {  // (without alpha every pixel's top byte is 0)
            for (int x = 0; x < p.w; ++x)
                first[x] = static_cast<std::uint32_t>(255 - s[4 * x + 3]) << 24 | rgb(s + 4 * x);
        } else {
            for (int x = 0; x < p.w; ++x) {
                const std::uint32_t a = s[4 * x + 3];
                first[x] = pixels::div255(s[4 * x] * a) << 16 | pixels::div255(s[4 * x + 1] * a) << 8 |
                    pixels::div255(s[4 * x + 2] * a);
            }
        }
    }
}

namespace {

struct written {
    std::vector<unsigned char>* file;
    bool ok;
};

// stb hands the whole file over at once.
void take(void* context, void* data, int size) {
    auto* w = static_cast<written*>(context);
    try {
        const auto* b = static_cast<const unsigned char*>(data);
        w->file->assign(b, b + size);
        w->ok = true;
    } catch (...) {  // no memory for the copy
        w->ok = false;
    }
}

}  // namespace

bool write(const std::uint32_t* first, std::ptrdiff_t stride, int w, int h, bool alpha,
           std::vector<unsigned char>& file) {
    const std::size_t comp = alpha ? 4 : 3;
    // stb counts the rows' bytes in an int, and doubles some of its buffers.
    if (static_cast<unsigned long long>(h) * (static_cast<unsigned long long>(w) * comp + 1) > (1ULL << 30))
        return false;
    unsigned char* rows =
        static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * comp));
    if (!rows) return false;
    unsigned char* p = rows;
    for (int y = 0; y < h; ++y, first += stride)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = first[x];
            *p++ = static_cast<unsigned char>(v >> 16);
            *p++ = static_cast<unsigned char>(v >> 8);
            *p++ = static_cast<unsigned char>(v);
            if (alpha) *p++ = static_cast<unsigned char>(255 - (v >> 24));
        }
    written out{&file, false};
    const int made = stbi_write_png_to_func(take, &out, w, h, static_cast<int>(comp), rows, w * static_cast<int>(comp));
    std::free(rows);
    return made && out.ok;
}

}  // namespace png
}  // namespace skorn
