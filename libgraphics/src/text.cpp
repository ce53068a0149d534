// text.cpp - the font's drawing (its glyphs are in font.hpp), the width of a
// text, and numbers as text.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "font.hpp"
#include "graphics.hpp"
#include "library.hpp"
#include "utf8.hpp"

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

using lib::area;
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

// One font pixel of coverage 1 to 15 onto a canvas pixel.
inline void ink(std::uint32_t& pix, int cover, int draw_clr) {
    if (cover == 15)
        pix = (pix & 0xFF000000u) | (static_cast<std::uint32_t>(draw_clr) & 0x00FFFFFFu);
    else
        project(pix, draw_clr, cover, 15);
}

// The glyph of the cell that starts at p, p moved past it.
inline const unsigned* next_face(const unsigned char*& p, const unsigned char* end) {
    if (*p < 0x80) return charfaces[*p++];
    const int cell = utf8::next_cell(p, end);
    return cell == utf8::missing ? missing_face : charfaces[cell];
}

// A scaled measure, kept within an int.
int scaled(long long n, int k) { return static_cast<int>(std::min<long long>(n * k, INT32_MAX)); }

// What a text's drawing may cost, for the page's turns: its cells, but never
// much more than the picture, which cells do not overlap.
void drew_cells(std::size_t bytes, long long cell_pixels, const detail::surface_ref& s) {
    const auto chars = static_cast<long long>(std::min<std::size_t>(bytes, 1u << 30));
    drew(std::min(chars * cell_pixels, static_cast<long long>(s.w) * s.h + chars));
}

}  // namespace

int canvas::cascent() const { return scaled(charheight - chardescent, text_k); }
int canvas::cdescent() const { return scaled(chardescent, text_k); }

bool canvas::set_text_scale(int k) {
    if (k < 1) return false;
    text_k = k;
    return true;
}

int canvas::twidth(const string& s) const {
    std::size_t widest = 0, run = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p != end) {
        if (*p == '\n') {
            ++p;
            run = 0;
        } else {
            next_face(p, end);
            widest = std::max(widest, ++run);
        }
    }
    const auto cells = std::min<std::size_t>(widest, static_cast<std::size_t>(INT32_MAX / charwidth));
    return scaled(static_cast<long long>(cells) * charwidth, text_k);
}

// The pen stands on the row under the letters; a cell takes 13 rows above it
// and 4 from it down, and the test keeps one more row free below.
void canvas::draw_text(const string& str) {
    if (text_k != 1) return draw_scaled_text(str);
    const int ascent = charheight - chardescent;
    const auto fits = [&] { return pt_y - ascent >= 0 && pt_y + chardescent < record->h; };
    const int left = pt_x;
    drew_cells(str.size(), charwidth * charheight, *record);
    if (!fits()) return;
    const detail::surface_ref& s = *record;
    if (!has_pixels(s)) return;
    const int clr = draw_clr;  // a local: for the compiler the pixel stores could change the member

    const auto* p = reinterpret_cast<const unsigned char*>(str.data());
    const auto* end = p + str.size();
    while (p != end) {
        if (*p == '\n') {
            ++p;
            if (!move_point(left - pt_x, charheight) || !fits()) return;
            continue;
        }
        const unsigned* face = next_face(p, end);
        for (int col = 0; col < charwidth; ++col) {
            for (int row = 0; row < charheight; ++row) {
                const int cover = static_cast<int>((face[row] >> (4 * col)) & 15u);
                if (cover == 0) continue;  // nothing to blend
                ink(s.first[(pt_y - ascent + row) * s.stride + pt_x], cover, clr);
            }
            if (pt_x >= record->w - 1) return;  // the right edge ends the text
            ++pt_x;
        }
    }
}

// Each font pixel is a k x k block, cut at the picture's edges like a shape,
// so the text may stand anywhere the pen can. The pen moves as at scale 1,
// k times as far: a cell on, a line lower, and onto the last column where
// the right edge ends the text.
void canvas::draw_scaled_text(const string& str) {
    const long long k = text_k;
    const detail::surface_ref& s = *record;
    const long long side = std::min(k, 1LL << 15);  // a bigger cell is cut to the picture anyway
    drew_cells(str.size(), std::min(charwidth * charheight * side * side, static_cast<long long>(s.w) * s.h + 1), s);
    if (!has_pixels(s)) return;
    const int clr = draw_clr, left = pt_x;
    const long long ascent = (charheight - chardescent) * k;

    const auto* p = reinterpret_cast<const unsigned char*>(str.data());
    const auto* end = p + str.size();
    while (p != end) {
        if (*p == '\n') {
            ++p;
            if (!place_pen(left, pt_y + charheight * k)) return;
            continue;
        }
        const unsigned* face = next_face(p, end);
        for (int row = 0; row < charheight; ++row) {
            for (int col = 0; col < charwidth; ++col) {
                const int cover = static_cast<int>((face[row] >> (4 * col)) & 15u);
                if (cover == 0) continue;
                area block{pt_x + col * k, pt_y - ascent + row * k, k, k};
                if (!block.clip_to(s.w, s.h)) continue;
                std::uint32_t* first = block.in(s);
                for (long long y = 0; y < block.h; ++y)
                    for (long long x = 0; x < block.w; ++x) ink(first[y * s.stride + x], cover, clr);
            }
        }
        if (pt_x + charwidth * k >= s.w) {  // the right edge ends the text
            pt_x = s.w - 1;
            return;
        }
        pt_x += static_cast<int>(charwidth * k);
    }
}

}  // namespace skorn
