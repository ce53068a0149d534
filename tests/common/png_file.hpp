// PNG files written by hand for the tests, of any colour type and bit depth,
// with a palette, a tRNS chunk, Adam7 interlacing: zlib's stored blocks, so
// every byte is the test's own (and can be changed, CRCs fixed or not).
#ifndef SKORN_TEST_PNG_FILE_HPP
#define SKORN_TEST_PNG_FILE_HPP

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace skorn_test {

using png_bytes = std::vector<unsigned char>;

struct png_spec {
    png_spec(int t = 6, int d = 8) : type(t), depth(d) {}
    int type;  // 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA
    int depth;
    bool interlaced = false;
    std::vector<std::array<unsigned char, 3>> palette;  // PLTE, when not empty
    png_bytes trns;                                      // tRNS's bytes, when not empty
};

inline int png_channels(int type) { return type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1; }

inline std::uint32_t png_crc(const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline void png_be32(png_bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void png_chunk(png_bytes& file, const char* type, const png_bytes& data) {
    png_be32(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    png_be32(file, png_crc(file.data() + at, file.size() - at));
}

// The chunk starting at `at` gets its CRC again (after a test changed it).
inline void png_fix_crc(png_bytes& file, std::size_t at) {
    const std::uint32_t len = std::uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    const std::uint32_t c = png_crc(file.data() + at + 4, 4 + len);
    for (int i = 0; i < 4; ++i) file[at + 8 + len + static_cast<std::size_t>(i)] = static_cast<unsigned char>(c >> (24 - 8 * i));
}

// A zlib stream of stored blocks.
inline png_bytes png_zlib(const png_bytes& raw) {
    png_bytes z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    png_be32(z, b << 16 | a);
    return z;
}

// w x h pixels, each png_channels(type) samples at the file's depth (palette
// indices for type 3), row by row; every row with filter 0.
inline png_bytes png_encode(int w, int h, const std::vector<std::uint16_t>& samples, const png_spec& s) {
    const int ch = png_channels(s.type);
    png_bytes raw;
    const auto add_rows = [&](int x0, int y0, int dx, int dy) {
        for (int y = y0; y < h; y += dy) {
            if (x0 >= w) return;
            raw.push_back(0);
            int bits = 0;
            unsigned acc = 0;
            for (int x = x0; x < w; x += dx)
                for (int c = 0; c < ch; ++c) {
                    const std::uint16_t v = samples[(static_cast<std::size_t>(y) * w + x) * ch + c];
                    if (s.depth == 16) {
                        raw.push_back(static_cast<unsigned char>(v >> 8));
                        raw.push_back(static_cast<unsigned char>(v));
                    } else if (s.depth == 8) {
                        raw.push_back(static_cast<unsigned char>(v));
                    } else {
                        acc = acc << s.depth | v;
                        if ((bits += s.depth) == 8) {
                            raw.push_back(static_cast<unsigned char>(acc));
                            bits = 0;
                            acc = 0;
                        }
                    }
                }
            if (bits) raw.push_back(static_cast<unsigned char>(acc << (8 - bits)));
        }
    };
    if (s.interlaced) {
        const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : pass) add_rows(p[0], p[1], p[2], p[3]);
    } else {
        add_rows(0, 0, 1, 1);
    }
    png_bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png_bytes ihdr;
    png_be32(ihdr, static_cast<std::uint32_t>(w));
    png_be32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {static_cast<unsigned char>(s.depth), static_cast<unsigned char>(s.type), 0, 0,
                             static_cast<unsigned char>(s.interlaced ? 1 : 0)});
    png_chunk(file, "IHDR", ihdr);
    if (!s.palette.empty()) {
        png_bytes plte;
        for (const auto& e : s.palette) plte.insert(plte.end(), e.begin(), e.end());
        png_chunk(file, "PLTE", plte);
    }
    if (!s.trns.empty()) png_chunk(file, "tRNS", s.trns);
    png_chunk(file, "IDAT", png_zlib(raw));
    png_chunk(file, "IEND", {});
    return file;
}

// Where each chunk starts, in order.
inline std::vector<std::size_t> png_chunks(const png_bytes& file) {
    std::vector<std::size_t> at;
    for (std::size_t p = 8; p + 8 <= file.size();) {
        at.push_back(p);
        p += 12 + (std::size_t(file[p]) << 24 | file[p + 1] << 16 | file[p + 2] << 8 | file[p + 3]);
    }
    return at;
}

}  // namespace skorn_test

#endif
