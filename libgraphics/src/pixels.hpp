// pixels.hpp - the library's pixel rules for blocks, written once over a
// picture's first pixel and stride for every platform: a box is a filled
// block, a stamp a copied one, opaque or with black left out, and a zoomed
// window's picture a scaled one. Internal: only canvas.cpp and window.cpp include it,
// with every block already clipped to its pictures.
//
// The rules are SDL 1.2's for its 32-bit surfaces, which both of its
// implementations share: a fill stores the colour word; an opaque copy moves
// whole words; a copy with black left out (colour key 0) leaves out exactly
// the words that are 0 and writes the others without their top byte.
#ifndef SKORN_PIXELS_HPP
#define SKORN_PIXELS_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace skorn {
namespace pixels {

// A wide row is stored 32 pixels at a time, in 64-bit stores that the
// compiler merges into wider ones.
constexpr int wide_row = 16;

inline void fill_wide_row(std::uint32_t* p, int w, std::uint64_t two) {
    int i = 0;
    for (; i + 32 <= w; i += 32)
#pragma GCC unroll 16
        for (int k = 0; k < 32; k += 2) std::memcpy(p + i + k, &two, 8);
    for (; i + 2 <= w; i += 2) std::memcpy(p + i, &two, 8);
    if (i < w) p[i] = static_cast<std::uint32_t>(two);
}

// Narrower rows (small boxes, a drop or a flake) have a fill for each width,
// whose rows are straight runs of stores with no loop of their own.
template <int W>
void fill_narrow(std::uint32_t* p, std::ptrdiff_t stride, int h, std::uint32_t colour) {
    for (; h > 0; --h, p += stride)
#pragma GCC unroll 16
        for (int i = 0; i < W; ++i) p[i] = colour;
}

using narrow_fill = void (*)(std::uint32_t*, std::ptrdiff_t, int, std::uint32_t);

template <std::size_t... W>
constexpr std::array<narrow_fill, sizeof...(W)> narrow_fills(std::index_sequence<W...>) {
    return {&fill_narrow<static_cast<int>(W)>...};
}

// Indexed by the width; 0 is never called.
constexpr std::array<narrow_fill, wide_row> fill_narrow_by_width = narrow_fills(std::make_index_sequence<wide_row>());

// w x h pixels (w, h > 0) from p, rows `stride` words apart, become colour.
inline void fill(std::uint32_t* p, std::ptrdiff_t stride, int w, int h, std::uint32_t colour) {
    if (w < wide_row) {
        fill_narrow_by_width[static_cast<std::size_t>(w)](p, stride, h, colour);
        return;
    }
    const std::uint64_t two = colour | static_cast<std::uint64_t>(colour) << 32;
    for (; h > 0; --h, p += stride) fill_wide_row(p, w, two);
}

// Black is left out, and what is written loses its top byte.
inline void key_row(const std::uint32_t* s, std::uint32_t* d, int w) {
    for (int i = 0; i < w; ++i)
        if (const std::uint32_t v = s[i]) d[i] = v & 0x00FFFFFFu;
}

inline void key_row_backwards(const std::uint32_t* s, std::uint32_t* d, int w) {
    for (int i = w - 1; i >= 0; --i)
        if (const std::uint32_t v = s[i]) d[i] = v & 0x00FFFFFFu;
}

// Copies w x h pixels (w, h > 0) from `from` to `to`, each with its own
// stride; with leave_black, as a copy with colour key 0. The two blocks may
// be parts of one picture: the block is then copied as it was before the
// copy, with no memory of its own. Rows (and, with black left out, the pixels
// of a row) go in memmove's order: backwards when the block moves to higher
// addresses, so that no pixel is read after it was written.
inline void copy(const std::uint32_t* from, std::ptrdiff_t from_stride, std::uint32_t* to,
                 std::ptrdiff_t to_stride, int w, int h, bool leave_black) {
    const auto at = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uint32_t* from_end = from + (h - 1) * from_stride + w;
    const std::uint32_t* to_end = to + (h - 1) * to_stride + w;
    const bool backwards = at(to) > at(from) && at(to) < at(from_end) && at(from) < at(to_end);
    if (backwards) {
        from += (h - 1) * from_stride;
        to += (h - 1) * to_stride;
        from_stride = -from_stride;
        to_stride = -to_stride;
    }
    const std::size_t bytes = static_cast<std::size_t>(w) * 4;
    for (; h > 0; --h, from += from_stride, to += to_stride) {
        if (!leave_black)
            std::memmove(to, from, bytes);
        else if (backwards)
            key_row_backwards(from, to, w);
        else
            key_row(from, to, w);
    }
}

// A zoomed window: each of the w x h pixels (w, h > 0) of `from` becomes a
// k x k block (k >= 1) of `to`, which holds w * k x h * k pixels. Each
// picture row is widened once and its copies are whole-row copies.
inline void scale(const std::uint32_t* from, std::ptrdiff_t from_stride, int w, int h, int k, std::uint32_t* to,
                  std::ptrdiff_t to_stride) {
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(k) * 4;
    for (; h > 0; --h, from += from_stride) {
        std::uint32_t* d = to;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = from[x];
            for (int i = 0; i < k; ++i) *d++ = v;
        }
        for (int r = 1; r < k; ++r) std::memcpy(to + r * to_stride, to, bytes);
        to += k * to_stride;
    }
}

}  // namespace pixels
}  // namespace skorn

#endif
