// libFuzzer target for the PNG reader alone (png.cpp, with stb's decoder):
// any bytes as a whole file, read as far as wanted_bytes asks. A file it
// takes must be one of at most the bounds, read the same from the bytes the
// walk of its chunks asked for; its pixels must fill exactly the picture,
// with a top byte only where it has alpha; and saved as PNG again, it must
// load back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "png.hpp"

namespace {
// Small bounds keep each picture small, so that a run tries many files.
constexpr long long most_w = 300, most_h = 300;
constexpr std::uint32_t guard = 0xDEADBEEF;

// The pixels of a decoded picture, one guard word after each row and whole
// guard rows above and below, checked to stay.
std::vector<std::uint32_t> pixels_of(const skorn::png::image& p, bool keep_alpha) {
    const std::ptrdiff_t stride = p.w + 1;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(stride) * static_cast<std::size_t>(p.h + 2), guard);
    skorn::png::to_pixels(p, px.data() + stride, stride, keep_alpha);
    std::vector<std::uint32_t> inside;
    for (std::ptrdiff_t y = 0; y < p.h + 2; ++y)
        for (std::ptrdiff_t x = 0; x < stride; ++x) {
            const std::uint32_t v = px[static_cast<std::size_t>(y * stride + x)];
            if (y >= 1 && y <= p.h && x < p.w) {
                if (!keep_alpha && (v >> 24) != 0) std::abort();  // no alpha: no top byte
                inside.push_back(v);
            } else if (v != guard) {
                std::abort();
            }
        }
    return inside;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> file(data, data + size);
    // As load reads it: each time a copy of exactly what is read, so that
    // wanted_bytes reading further is caught.
    std::size_t have = 0;
    bool refused = false;
    for (;;) {
        const std::vector<unsigned char> got(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(have));
        const std::size_t want = skorn::png::wanted_bytes(got.data(), have, most_w, most_h);
        if (want == 0) refused = true;
        if (want == 0 || want <= have || have == size) break;
        have = want < size ? want : size;
    }
    skorn::png::image whole;
    if (!skorn::png::read(file.data(), file.size(), most_w, most_h, whole)) return 0;
    if (whole.w < 1 || whole.h < 1 || whole.w > most_w || whole.h > most_h) std::abort();
    // What load reads of a file taken whole is the same picture.
    skorn::png::image as_read;
    if (refused || !skorn::png::read(file.data(), have, most_w, most_h, as_read) || as_read.w != whole.w ||
        as_read.h != whole.h || as_read.alpha != whole.alpha)
        std::abort();
    const std::vector<std::uint32_t> px = pixels_of(whole, whole.alpha);
    pixels_of(whole, !whole.alpha);
    bool see_through = false;
    for (std::uint32_t v : px) see_through = see_through || (v >> 24) != 0;
    if (see_through != whole.alpha) std::abort();  // alpha exactly when a pixel is not opaque
    // Saved again and read back: the same pixels.
    std::vector<unsigned char> again;
    if (!skorn::png::write(px.data(), whole.w, whole.w, whole.h, whole.alpha, again)) std::abort();
    skorn::png::image back;
    if (!skorn::png::read(again.data(), again.size(), most_w, most_h, back) || back.w != whole.w ||
        back.h != whole.h || back.alpha != whole.alpha || pixels_of(back, back.alpha) != px)
        std::abort();
    return 0;
}
