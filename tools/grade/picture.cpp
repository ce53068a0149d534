// picture.cpp - reading frames, comparing them and writing PNGs, with the
// library's own BMP reader and PNG writer.
#include "picture.hpp"

#include "bmp.hpp"
#include "png.hpp"
#include "process.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace grade {
namespace {

// Loads BMP frames as pixels, counts and paints where two of them differ, and saves pictures as
// PNG. Pixels lie row by row without gaps, so x, y is found at y * w + x. count_differing and
// difference use the same tests, inside and near, so the pixels painted red or blue are those that
// were counted.
constexpr long long most_side = 32767;  // a zoomed window may pass a canvas's size

// The casts to int come before the subtraction, which would wrap if unsigned. With a tolerance of
// 2, red values 16 and 18 are near, 16 and 19 are not. The top byte is ignored.
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Tests only the upper bounds, as the loops start at 0. It must come before at, which checks
// nothing.
bool inside(const picture& p, int x, int y) { return x < p.w && y < p.h; }
std::uint32_t at(const picture& p, int x, int y) { return p.px[static_cast<std::size_t>(y) * p.w + x]; }

}  // namespace

bool load_bmp(const std::string& path, picture& out) {
    const std::string bytes = read_text(path, skorn::bmp::most_file_bytes(most_side, most_side));
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    skorn::bmp::layout l;
    if (!skorn::bmp::check(d, bytes.size(), most_side, most_side, l)) return false;
    // Set only after check has passed, so a failed load leaves out as it was.
    out.w = l.w;
    out.h = l.h;
    out.px.assign(static_cast<std::size_t>(l.w) * l.h, 0);
    skorn::bmp::decode(d, l, out.px.data(), l.w);
    return true;
}

long count_differing(const picture& e, const picture& a, int tolerance) {
    // For 3x2 against 2x4 the box is 3x4: 4 pixels are compared and the other 8 count as
    // differing.
    const int w = std::max(e.w, a.w), h = std::max(e.h, a.h);
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += !(inside(e, x, y) && inside(a, x, y) && near(at(e, x, y), at(a, x, y), tolerance));
    return n;
}

picture difference(const picture& e, const picture& a, int tolerance) {
    picture d;
    d.w = std::max(e.w, a.w);
    d.h = std::max(e.h, a.h);
    d.px.resize(static_cast<std::size_t>(d.w) * d.h);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            std::uint32_t out = 0x0000FF;
            if (inside(e, x, y) && inside(a, x, y)) {
                const std::uint32_t c = at(e, x, y);
                // A third of the average brightness plus 32: black gives 32 and white 765 / 9 + 32
                // = 117. The product below copies this into all three channels without a carry.
                const std::uint32_t grey = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 9 + 32;
                out = near(c, at(a, x, y), tolerance) ? grey * 0x010101 : 0xFF0000;
            }
            d.px[static_cast<std::size_t>(y) * d.w + x] = out;
        }
    return d;
}

bool save_png(const std::string& path, const picture& p) {
    std::vector<unsigned char> bytes;
    if (p.w <= 0 || p.h <= 0 || !skorn::png::write(p.px.data(), p.w, p.w, p.h, false, bytes)) return false;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened fails the write too, so one test covers both.
    return static_cast<bool>(f);
}

}  // namespace grade
