// pixels.hpp - the library's pixel rules for blocks, written once over a
// picture's first pixel and stride for every platform: a box is a filled
// block, a stamp a copied one, opaque or with black left out, or blended
// for a picture with alpha, and a zoomed window's picture a scaled one.
// Internal: only canvas.cpp, window.cpp and png.cpp include it, with every
// block already clipped to its pictures.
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

// On x86 the wide fills, and the copies of rows of 9 to 128 pixels between
// blocks that share no memory, also come in AVX2, taken when the processor
// has it (a look at the compiler's CPU model, set when the program starts;
// before that the portable code runs). Elsewhere (the page, other
// processors) only the portable code is built.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define SKORN_PIXELS_AVX2 1
#include <immintrin.h>
#endif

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

inline void fill_wide(std::uint32_t* p, std::ptrdiff_t stride, int w, int h, std::uint32_t colour) {
    const std::uint64_t two = colour | static_cast<std::uint64_t>(colour) << 32;
    for (; h > 0; --h, p += stride) fill_wide_row(p, w, two);
}

#ifdef SKORN_PIXELS_AVX2
// 32-byte stores, 32 pixels an iteration, then 8 at a time; the last 1 to
// 7 pixels of a row are the 8 ending at its end, overlapping pixels already
// stored. w >= 8.
__attribute__((target("avx2"))) inline void fill_wide_avx2(std::uint32_t* p, std::ptrdiff_t stride, int w, int h,
                                                           std::uint32_t colour) {
    const __m256i eight = _mm256_set1_epi32(static_cast<int>(colour));
    for (; h > 0; --h, p += stride) {
        int i = 0;
        for (; i + 32 <= w; i += 32)
#pragma GCC unroll 4
            for (int k = 0; k < 32; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + k), eight);
        for (; i + 8 <= w; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), eight);
        if (i < w) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + w - 8), eight);
    }
}

inline bool has_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

// Out of line, as the narrow fills are, so that the shapes' loops, which
// inline fill for every run, keep their registers.
__attribute__((noinline)) inline void fill_wide_rows(std::uint32_t* p, std::ptrdiff_t stride, int w, int h,
                                                     std::uint32_t colour) {
#ifdef SKORN_PIXELS_AVX2
    if (has_avx2()) {
        fill_wide_avx2(p, stride, w, h, colour);
        return;
    }
#endif
    fill_wide(p, stride, w, h, colour);
}

// w x h pixels (w, h > 0) from p, rows `stride` words apart, become colour.
inline void fill(std::uint32_t* p, std::ptrdiff_t stride, int w, int h, std::uint32_t colour) {
    if (w < wide_row)
        fill_narrow_by_width[static_cast<std::size_t>(w)](p, stride, h, colour);
    else
        fill_wide_rows(p, stride, w, h, colour);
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

// Opaque rows of blocks that share no memory, so each row may be copied in
// any order. A row of `bytes` bytes, between 16 * C and 32 * C, is C pieces
// of 16 bytes from its start and C ending at its end, which overlap in its
// middle: straight runs of loads and stores for the widths of sprites, with
// no call and no loop of their own.
template <int C>
void copy_rows_by_ends(const std::uint32_t* from, std::ptrdiff_t from_stride, std::uint32_t* to,
                       std::ptrdiff_t to_stride, std::size_t bytes, int h) {
    const std::size_t tail = bytes - 16 * C;
    for (; h > 0; --h, from += from_stride, to += to_stride) {
        const auto* s = reinterpret_cast<const unsigned char*>(from);
        auto* d = reinterpret_cast<unsigned char*>(to);
#pragma GCC unroll 8
        for (int k = 0; k < C; ++k) std::memcpy(d + 16 * k, s + 16 * k, 16);
#pragma GCC unroll 8
        for (int k = 0; k < C; ++k) std::memcpy(d + tail + 16 * k, s + tail + 16 * k, 16);
    }
}

// The same for rows of 1 to 4 pixels: a pixel, or 8 bytes from each end.
inline void copy_rows_short(const std::uint32_t* from, std::ptrdiff_t from_stride, std::uint32_t* to,
                            std::ptrdiff_t to_stride, int w, int h) {
    if (w == 1) {
        for (; h > 0; --h, from += from_stride, to += to_stride) *to = *from;
        return;
    }
    for (; h > 0; --h, from += from_stride, to += to_stride) {
        std::memcpy(to, from, 8);
        std::memcpy(to + w - 2, from + w - 2, 8);
    }
}

#ifdef SKORN_PIXELS_AVX2
// The same in pieces of 32 bytes: a row of 32 * C to 64 * C bytes.
template <int C>
__attribute__((target("avx2"))) void copy_rows_by_ends_avx2(const std::uint32_t* from, std::ptrdiff_t from_stride,
                                                            std::uint32_t* to, std::ptrdiff_t to_stride,
                                                            std::size_t bytes, int h) {
    const std::size_t tail = bytes - 32 * C;
    for (; h > 0; --h, from += from_stride, to += to_stride) {
        const auto* s = reinterpret_cast<const unsigned char*>(from);
        auto* d = reinterpret_cast<unsigned char*>(to);
#pragma GCC unroll 8
        for (int k = 0; k < C; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32 * k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * k)));
#pragma GCC unroll 8
        for (int k = 0; k < C; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + tail + 32 * k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + tail + 32 * k)));
    }
}

// Rows of 9 to 128 pixels (w > 8).
__attribute__((target("avx2"))) inline void copy_apart_avx2(const std::uint32_t* from, std::ptrdiff_t from_stride,
                                                            std::uint32_t* to, std::ptrdiff_t to_stride, int w, int h) {
    const std::size_t bytes = static_cast<std::size_t>(w) * 4;
    if (w <= 16)
        copy_rows_by_ends_avx2<1>(from, from_stride, to, to_stride, bytes, h);
    else if (w <= 32)
        copy_rows_by_ends_avx2<2>(from, from_stride, to, to_stride, bytes, h);
    else if (w <= 64)
        copy_rows_by_ends_avx2<4>(from, from_stride, to, to_stride, bytes, h);
    else
        copy_rows_by_ends_avx2<8>(from, from_stride, to, to_stride, bytes, h);
}
#endif

// Rows of up to 64 pixels by the pieces above; wider ones are one memcpy a
// row, the C library's own, chosen for the processor.
inline void copy_apart(const std::uint32_t* from, std::ptrdiff_t from_stride, std::uint32_t* to,
                       std::ptrdiff_t to_stride, int w, int h) {
    const std::size_t bytes = static_cast<std::size_t>(w) * 4;
    if (w <= 4)
        copy_rows_short(from, from_stride, to, to_stride, w, h);
    else if (w <= 8)
        copy_rows_by_ends<1>(from, from_stride, to, to_stride, bytes, h);
    else if (w <= 16)
        copy_rows_by_ends<2>(from, from_stride, to, to_stride, bytes, h);
    else if (w <= 32)
        copy_rows_by_ends<4>(from, from_stride, to, to_stride, bytes, h);
    else if (w <= 64)
        copy_rows_by_ends<8>(from, from_stride, to, to_stride, bytes, h);
    else
        for (; h > 0; --h, from += from_stride, to += to_stride) std::memcpy(to, from, bytes);
}

// Copies w x h pixels (w, h > 0) from `from` to `to`, each with its own
// stride; with leave_black, as a copy with colour key 0. The two blocks may
// be parts of one picture: the block is then copied as it was before the
// copy, with no memory of its own. When the blocks' memory overlaps, rows
// (and, with black left out, the pixels of a row) go in memmove's order:
// backwards when the block moves to higher addresses, so that no pixel is
// read after it was written. Each case has a loop of its own.
inline void copy(const std::uint32_t* from, std::ptrdiff_t from_stride, std::uint32_t* to, std::ptrdiff_t to_stride,
                 int w, int h, bool leave_black) {
    const auto at = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uint32_t* from_end = from + (h - 1) * from_stride + w;
    const std::uint32_t* to_end = to + (h - 1) * to_stride + w;
    const bool overlap = at(to) < at(from_end) && at(from) < at(to_end);
    if (!overlap && !leave_black) {
#ifdef SKORN_PIXELS_AVX2
        if (w > 8 && w <= 128 && has_avx2()) {
            copy_apart_avx2(from, from_stride, to, to_stride, w, h);
            return;
        }
#endif
        copy_apart(from, from_stride, to, to_stride, w, h);
        return;
    }
    const bool backwards = overlap && at(to) > at(from);
    if (backwards) {
        from += (h - 1) * from_stride;
        to += (h - 1) * to_stride;
        from_stride = -from_stride;
        to_stride = -to_stride;
    }
    if (!leave_black) {
        const std::size_t bytes = static_cast<std::size_t>(w) * 4;
        for (; h > 0; --h, from += from_stride, to += to_stride) std::memmove(to, from, bytes);
    } else if (backwards) {
        for (; h > 0; --h, from += from_stride, to += to_stride) key_row_backwards(from, to, w);
    } else {
        for (; h > 0; --h, from += from_stride, to += to_stride) key_row(from, to, w);
    }
}

// ---- pictures with alpha ----------------------------------------------------
// A picture with alpha keeps in each pixel's top byte how see-through it is,
// t = 255 - alpha (0 opaque), so that what is drawn on it (top byte 0) is
// opaque. Stamped, a pixel of alpha a blends each channel with what is
// under it: (s * a + d * (255 - a) + 127) / 255, so 0 leaves d, 255 gives s.
// Where the picture under it has alpha too, the result is s over d: alpha
// a + (da * (255 - a) + 127) / 255, and each channel the two colours
// weighted by what each covers, (s * a * 255 + d * da * (255 - a) + k / 2) / k
// with k = a * 255 + da * (255 - a): over an opaque d the same as above.

// (x + 127) / 255 for x <= 255 * 255, without a division.
constexpr std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// s over an opaque d; the result is opaque (top byte 0). Red and blue are
// worked in one word, 16 bits each.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = 255 - (s >> 24);
    if (a == 255) return s;
    if (a == 0) return d;
    const std::uint32_t na = 255 - a;
    std::uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    const std::uint32_t g = div255(((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * na);
    return rb | g << 8;
}

// s over a d with alpha of its own.
inline std::uint32_t over_alpha(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = 255 - (s >> 24);
    if (a == 255) return s;
    if (a == 0) return d;
    const std::uint32_t wd = (255 - (d >> 24)) * (255 - a);
    const std::uint32_t k = a * 255 + wd;  // > 0, as a is
    const auto mix = [&](int shift) {
        return (((s >> shift) & 0xFFu) * a * 255 + ((d >> shift) & 0xFFu) * wd + k / 2) / k;
    };
    const std::uint32_t alpha = a + (wd + 127) / 255;
    return (255 - alpha) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
}

template <std::uint32_t (*Op)(std::uint32_t, std::uint32_t)>
inline void blend_row(const std::uint32_t* s, std::uint32_t* d, int w) {
    for (int i = 0; i < w; ++i) d[i] = Op(s[i], d[i]);
}

template <std::uint32_t (*Op)(std::uint32_t, std::uint32_t)>
inline void blend_row_backwards(const std::uint32_t* s, std::uint32_t* d, int w) {
    for (int i = w - 1; i >= 0; --i) d[i] = Op(s[i], d[i]);
}

#ifdef SKORN_PIXELS_AVX2
// over() for 8 pixels at a time: channels in 16-bit lanes, the division
// by 255 as in div255, every pixel worked (a of 0 or 255 gives d or s
// exactly all the same).
__attribute__((target("avx2"))) inline void blend_apart_avx2(const std::uint32_t* from, std::ptrdiff_t from_stride,
                                                             std::uint32_t* to, std::ptrdiff_t to_stride, int w,
                                                             int h) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ff = _mm256_set1_epi16(255);
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    // Each pixel's top byte in all four of its 16-bit lanes, laid out as
    // unpacking the low and the high 8 bytes of each 16 lays the channels.
    const __m256i spread_lo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                                               -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spread_hi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1,
                                               11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    for (; h > 0; --h, from += from_stride, to += to_stride) {
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + i));
            // s * a + d * t + 128 with a = 255 - t, then div255's shifts.
            const __m256i t_lo = _mm256_shuffle_epi8(s, spread_lo), t_hi = _mm256_shuffle_epi8(s, spread_hi);
            __m256i lo = _mm256_add_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), _mm256_sub_epi16(ff, t_lo)),
                                 _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), t_lo)),
                half);
            __m256i hi = _mm256_add_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), _mm256_sub_epi16(ff, t_hi)),
                                 _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), t_hi)),
                half);
            lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
            hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                                _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
        }
        for (; i < w; ++i) to[i] = over(from[i], to[i]);
    }
}
#endif

// Stamps w x h pixels (w, h > 0) of a picture with alpha from `from` onto
// `to`; onto_alpha when `to` has alpha of its own. Overlapping blocks go in
// memmove's order, as copy's do.
inline void blend(const std::uint32_t* from, std::ptrdiff_t from_stride, std::uint32_t* to, std::ptrdiff_t to_stride,
                  int w, int h, bool onto_alpha) {
    const auto at = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uint32_t* from_end = from + (h - 1) * from_stride + w;
    const std::uint32_t* to_end = to + (h - 1) * to_stride + w;
    const bool overlap = at(to) < at(from_end) && at(from) < at(to_end);
#ifdef SKORN_PIXELS_AVX2
    if (!overlap && !onto_alpha && w >= 8 && has_avx2()) {
        blend_apart_avx2(from, from_stride, to, to_stride, w, h);
        return;
    }
#endif
    const bool backwards = overlap && at(to) > at(from);
    if (backwards) {
        from += (h - 1) * from_stride;
        to += (h - 1) * to_stride;
        from_stride = -from_stride;
        to_stride = -to_stride;
    }
    const auto row = backwards ? (onto_alpha ? blend_row_backwards<over_alpha> : blend_row_backwards<over>)
                               : (onto_alpha ? blend_row<over_alpha> : blend_row<over>);
    for (; h > 0; --h, from += from_stride, to += to_stride) row(from, to, w);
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
