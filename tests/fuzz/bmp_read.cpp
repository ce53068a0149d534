// libFuzzer target for the BMP reader alone: any bytes as a whole file, and
// as far as the reader's headers ask it to be read. A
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
    // The bytes load reads of it: as far as wanted_bytes asks, never past
    // the end; each time a copy of exactly what is read, so that wanted_bytes
    // reading further is caught.
    std::size_t have = 0;
    bool refused = false;
    for (;;) {
        const std::vector<unsigned char> got(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(have));
        const std::size_t want = skorn::bmp::wanted_bytes(got.data(), have, most_w, most_h);
        if (want == 0) refused = true;
        if (want == 0 || want <= have || have == size) break;
        have = want < size ? want : size;
    }
    skorn::bmp::layout l;
    if (!skorn::bmp::check(file.data(), file.size(), most_w, most_h, l)) return 0;
    // A file taken whole is taken as load reads it, with the same picture:
    // the headers never stop the reading short of what check needs.
    skorn::bmp::layout read_as;
    if (refused || !skorn::bmp::check(file.data(), have, most_w, most_h, read_as) || read_as.w != l.w ||
        read_as.h != l.h || read_as.first != l.first)
        std::abort();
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
