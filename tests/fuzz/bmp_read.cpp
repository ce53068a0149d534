// libFuzzer target for the BMP reader alone: any bytes as a whole file. A
// file it takes must be what it said it was (a size within the bounds, every
// row inside the bytes, which the address sanitizer watches), and decoding it
// must fill exactly the picture and nothing beside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bmp.hpp"

namespace {
// Small bounds keep each picture small, so that a run tries many files.
constexpr long long most_w = 300, most_h = 300;
constexpr std::uint32_t guard = 0xDEADBEEF;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes: a read past them is caught.
    std::vector<unsigned char> file(data, data + size);
    skorn::bmp::layout l;
    if (!skorn::bmp::check(file.data(), file.size(), most_w, most_h, l)) return 0;
    if (l.w < 1 || l.h < 1 || l.w > most_w || l.h > most_h) std::abort();
    // One guard word after each row and whole guard rows above and below.
    const std::ptrdiff_t stride = l.w + 1;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(stride) * static_cast<std::size_t>(l.h + 2), guard);
    skorn::bmp::decode(file.data(), l, px.data() + stride, stride);
    for (std::ptrdiff_t y = 0; y < l.h + 2; ++y)
        for (std::ptrdiff_t x = 0; x < stride; ++x) {
            const std::uint32_t p = px[static_cast<std::size_t>(y * stride + x)];
            const bool inside = y >= 1 && y <= l.h && x < l.w;
            if (inside ? (p >> 24) != 0 : p != guard) std::abort();  // a pixel has no top byte; guards stay
        }
    return 0;
}
