// vorbis.cpp - Ogg Vorbis decoding (vorbis.hpp): stb_vorbis's code itself
// is compiled here, with no file access of its own (the library reads the
// bytes), pulled a packet at a time so that a stream longer than the mixer
// takes is refused before it fills memory.
#include "vorbis.hpp"

#include <climits>
#include <new>
#include <utility>
#include <vector>

#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>

namespace skorn {
namespace vorbis {

bool decode(const unsigned char* d, std::size_t n, mix::samples& out) {
    if (!is_ogg(d, n) || n > INT_MAX) return false;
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
