// wav.hpp - a WAV file's bytes, checked whole, to a sound's samples: PCM of
// 8 or 16 bits, mono or stereo, at any rate the mixer takes (mixer.hpp).
// Internal: only the library and its tests include it.
#ifndef SKORN_WAV_HPP
#define SKORN_WAV_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "mixer.hpp"

namespace skorn {
namespace wav {

inline unsigned read16(const unsigned char* p) { return p[0] | (unsigned(p[1]) << 8); }
inline std::uint32_t read32(const unsigned char* p) {
    return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

inline bool is_wav(const unsigned char* d, std::size_t n) {
    return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0;
}

// The bytes the file says it has (its RIFF size), or 0 when that is over
// `most`: a header read first decides how much more to read.
inline std::size_t wanted_bytes(const unsigned char* d, std::size_t n, std::size_t most) {
    if (!is_wav(d, n)) return 0;
    const unsigned long long total = 8ull + read32(d + 4);
    return total > most ? 0 : static_cast<std::size_t>(total);
}

// The file's "fmt " and "data" chunks, in either order among any others;
// false, and `out` untouched, for anything else: another coding, more than
// two channels, a rate outside the mixer's, a data chunk past the file's end,
// no frame or more than mix::max_frames.
inline bool decode(const unsigned char* d, std::size_t n, mix::samples& out) {
    if (!is_wav(d, n)) return false;
    const unsigned char* fmt = nullptr;
    std::uint32_t fmt_bytes = 0;
    const unsigned char* data = nullptr;
    std::uint32_t data_bytes = 0;
    for (std::size_t at = 12; n - at >= 8;) {
        const std::uint32_t size = read32(d + at + 4);
        if (size > n - at - 8) return false;  // a chunk past the end
        if (std::memcmp(d + at, "fmt ", 4) == 0 && size >= 16) {
            fmt = d + at + 8;
            fmt_bytes = size;
        }
        if (std::memcmp(d + at, "data", 4) == 0) {
            data = d + at + 8;
            data_bytes = size;
        }
        at += 8ull + size + (size & 1);
        if (at > n) break;
    }
    if (!fmt || !data) return false;
    const unsigned coding = read16(fmt), channels = read16(fmt + 2), bits = read16(fmt + 14);
    const std::uint32_t rate = read32(fmt + 4);
    const bool pcm = coding == 1 || (coding == 0xFFFE && fmt_bytes >= 26 && read16(fmt + 24) == 1);
    if (!pcm || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < mix::min_rate ||
        rate > mix::max_rate || read16(fmt + 12) != channels * bits / 8)
        return false;
    const std::uint32_t frame_bytes = channels * bits / 8;
    const long long frames = data_bytes / frame_bytes;
    if (frames < 1 || frames > mix::max_frames) return false;
    try {
        mix::samples s;
        s.rate = static_cast<int>(rate);
        s.channels = static_cast<int>(channels);
        s.data.resize(static_cast<std::size_t>(frames) * channels);
        for (std::size_t i = 0; i < s.data.size(); ++i)
            s.data[i] = bits == 8
                ? static_cast<std::int16_t>((int(data[i]) - 128) * 256)
                : static_cast<std::int16_t>(int(read16(data + 2 * i)) - (data[2 * i + 1] & 0x80 ? 65536 : 0));
        out = std::move(s);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace wav
}  // namespace skorn

#endif
