// text.cpp - the font's drawing (its glyphs are in font.hpp), the width of a
// text, and numbers as text.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "font.hpp"
#include "graphics.hpp"
#include "library.hpp"

namespace skorn {

// Numbers as std::cout writes them by default: integers in full, floating
// point with six significant digits (%g), as libstdc++ itself formats them.
string detail::number_text(long long n) { return std::to_string(n); }
string detail::number_text(unsigned long long n) { return std::to_string(n); }
string detail::number_text(double n) {
    char out[32];
    std::snprintf(out, sizeof out, "%g", n);
    return out;
}
string detail::number_text(long double n) {
    char out[64];
    std::snprintf(out, sizeof out, "%Lg", n);
    return out;
}

namespace {

using lib::drew;
using lib::has_pixels;

// Blends the colour into one pixel by val / max, channel by channel (blue,
// green, red); the top byte of the pixel stays as it was.
void project(std::uint32_t& pix, int draw_clr, int val, int max) {
    static const int c[] = {0, 8, 16};
    std::uint32_t p = pix;
    const auto clr = static_cast<std::uint32_t>(draw_clr);
    const auto v = static_cast<unsigned>(val), m = static_cast<unsigned>(max);
    for (int s : c) {
        const unsigned old = (p >> s) & 255u, fresh = (clr >> s) & 255u;
        const unsigned col = (old * (m - v) + fresh * v) / m;
        p = (p & ~(255u << s)) | (col << s);
    }
    pix = p;
}

}  // namespace

int canvas::cascent() const { return charheight - chardescent; }
int canvas::cdescent() const { return chardescent; }

int canvas::twidth(const string& s) const {
    std::size_t widest = 0, run = 0;
    for (char ch : s) {
        if (ch == '\n') {
            run = 0;
        } else {
            widest = std::max(widest, ++run);
        }
    }
    const auto cells = std::min<std::size_t>(widest, static_cast<std::size_t>(INT32_MAX / charwidth));
    return static_cast<int>(cells) * charwidth;
}

// The pen stands on the row under the letters; a cell takes 13 rows above it
// and 4 from it down, and the test keeps one more row free below.
void canvas::draw_text(const string& str) {
    const int ascent = charheight - chardescent;
    const auto fits = [&] { return pt_y - ascent >= 0 && pt_y + chardescent < record->h; };
    const int left = pt_x;
    const auto chars = static_cast<long long>(std::min<std::size_t>(str.size(), 1u << 30));
    drew(std::min(chars * charwidth * charheight, static_cast<long long>(record->w) * record->h + chars));
    if (!fits()) return;
    const detail::surface_ref& s = *record;
    if (!has_pixels(s)) return;
    const auto clr = static_cast<std::uint32_t>(draw_clr);

    for (unsigned char code : str) {
        if (code == '\n') {
            if (!move_point(left - pt_x, charheight) || !fits()) return;
            continue;
        }
        const unsigned* face = charfaces[code];
        for (int col = 0; col < charwidth; ++col) {
            for (int row = 0; row < charheight; ++row) {
                const int cover = static_cast<int>((face[row] >> (4 * col)) & 15u);
                if (cover == 0) continue;  // nothing to blend
                std::uint32_t& pix = s.first[(pt_y - ascent + row) * s.stride + pt_x];
                if (cover == 15)
                    pix = (pix & 0xFF000000u) | (clr & 0x00FFFFFFu);
                else
                    project(pix, draw_clr, cover, 15);
            }
            if (pt_x >= record->w - 1) return;  // the right edge ends the text
            ++pt_x;
        }
    }
}

}  // namespace skorn
