// vorbis.cpp - Ogg Vorbis decoding (vorbis.hpp): stb_vorbis's code itself
// is compiled here, with no file access of its own (the library reads the
// bytes), pulled a packet at a time so that a stream longer than the mixer
// takes is refused before it fills memory.
//
// Its memory goes through the two functions below: stb_vorbis leaves some
// of what it took behind when it refuses a damaged stream, so every block
// is counted and what is left at the end given back; and a size read from a
// damaged header (up to 4 GiB, or negative) is refused before it reaches
// malloc, within most_bytes for a whole decoder.
#include "vorbis.hpp"

#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#if defined(__MINGW32__)
#include <malloc.h>
#endif
#if defined(__linux__) || defined(__EMSCRIPTEN__)
#include <alloca.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t most_bytes = std::size_t(32) << 20;
constexpr std::size_t most_comment_bytes = std::size_t(4)
    << 20;  // cover art fits; the list of them then fits in most_bytes

struct block {
    void* at;
    std::size_t bytes;
};
std::vector<block>* live = nullptr;  // the decoder's blocks while one runs
std::size_t live_bytes = 0;

void* vorbis_malloc(std::size_t n) {
    if (!live || n == 0 || n > most_bytes - live_bytes) return nullptr;
    void* p = std::malloc(n);
    if (!p) return nullptr;
    try {
        live->push_back({p, n});
    } catch (const std::bad_alloc&) {
        std::free(p);
        return nullptr;
    }
    live_bytes += n;
    return p;
}

void vorbis_free(void* p) {
    if (!p || !live) return;
    auto b = std::find_if(live->rbegin(), live->rend(), [p](const block& k) { return k.at == p; });
    if (b == live->rend()) return;
    live_bytes -= b->bytes;
    std::free(p);
    live->erase(std::next(b).base());
}

// Only the whole-file decoders, which the library does not call, grow.
void* vorbis_realloc(void*, std::size_t) { return nullptr; }

}  // namespace

#define malloc(n) vorbis_malloc(n)
#define free(p) vorbis_free(p)
#define realloc(p, n) vorbis_realloc(p, n)
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>
#undef malloc
#undef free
#undef realloc

namespace skorn {
namespace vorbis {

namespace {

// The blocks of one decoder's life, all given back at its end.
struct decoder_memory {
    std::vector<block> blocks;
    decoder_memory() {
        live = &blocks;
        live_bytes = 0;
    }
    ~decoder_memory() {
        for (const block& b : blocks) std::free(b.at);
        live = nullptr;
        live_bytes = 0;
    }
    decoder_memory(const decoder_memory&) = delete;
    decoder_memory& operator=(const decoder_memory&) = delete;
};

std::uint32_t read32(const unsigned char* p) {
    return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The stream's second packet, its comments, gathered from the pages' segments
// (a segment shorter than 255 bytes ends a packet); false when the pages end
// first or it is longer than most_comment_bytes.
bool comment_packet(const unsigned char* d, std::size_t n, std::vector<unsigned char>& packet) {
    int ended = 0;
    for (std::size_t at = 0; n - at >= 27 && std::memcmp(d + at, "OggS", 4) == 0;) {
        const unsigned segments = d[at + 26];
        if (n - at - 27 < segments) return false;
        const unsigned char* table = d + at + 27;
        std::size_t body = at + 27 + segments;
        for (unsigned i = 0; i < segments; ++i) {
            const unsigned len = table[i];
            if (n - body < len) return false;
            if (ended == 1) {
                if (packet.size() + len > most_comment_bytes) return false;
                packet.insert(packet.end(), d + body, d + body + len);
            }
            body += len;
            if (len < 255 && ++ended == 2) return true;
        }
        at = body;
    }
    return false;
}

// stb_vorbis takes the comments' counts and lengths as they are written,
// and cannot end cleanly when one is past the packet's end (it frees a list
// it never got): such a stream is refused before it sees it.
bool comments_fit(const std::vector<unsigned char>& p) {
    std::size_t at = 7;  // the packet's type and "vorbis"
    if (p.size() < at + 4) return false;
    const std::uint32_t vendor = read32(p.data() + at);
    at += 4;
    if (vendor > p.size() - at || p.size() - at - vendor < 4) return false;
    at += vendor;
    const std::uint32_t count = read32(p.data() + at);
    at += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (p.size() - at < 4) return false;
        const std::uint32_t len = read32(p.data() + at);
        at += 4;
        if (len > p.size() - at) return false;
        at += len;
    }
    return true;
}

}  // namespace

bool decode(const unsigned char* d, std::size_t n, mix::samples& out) {
    if (!is_ogg(d, n) || n > INT_MAX || live) return false;
    try {
        std::vector<unsigned char> comments;
        if (!comment_packet(d, n, comments) || !comments_fit(comments)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    decoder_memory memory;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(d, static_cast<int>(n), &error, nullptr);
    if (!v) return false;
    bool ok = false;
    try {
        const stb_vorbis_info info = stb_vorbis_get_info(v);
        if (info.channels >= 1 && info.channels <= 2 && info.sample_rate >= unsigned(mix::min_rate) &&
            info.sample_rate <= unsigned(mix::max_rate)) {
            mix::samples s;
            s.rate = static_cast<int>(info.sample_rate);
            s.channels = info.channels;
            short chunk[4096];
            for (;;) {
                const int frames = stb_vorbis_get_samples_short_interleaved(v, s.channels, chunk, 4096);
                if (frames <= 0) break;
                if (s.frames() + frames > mix::max_frames) {
                    s.data.clear();
                    break;
                }
                s.data.insert(s.data.end(), chunk, chunk + frames * s.channels);
            }
            if (!s.data.empty()) {
                out = std::move(s);
                ok = true;
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    stb_vorbis_close(v);
    return ok;
}

}  // namespace vorbis
}  // namespace skorn
