// vorbis.hpp - an Ogg Vorbis file's bytes to a sound's samples, through
// stb_vorbis (compiled into the library in vorbis.cpp). Internal.
#ifndef SKORN_VORBIS_HPP
#define SKORN_VORBIS_HPP

#include <cstddef>
#include <cstring>

#include "mixer.hpp"

namespace skorn {
namespace vorbis {

inline bool is_ogg(const unsigned char* d, std::size_t n) { return n >= 4 && std::memcmp(d, "OggS", 4) == 0; }

// The whole stream, decoded; false, and `out` untouched, for a file
// stb_vorbis refuses, more than two channels, a rate outside the mixer's,
// no frame or more than mix::max_frames.
bool decode(const unsigned char* d, std::size_t n, mix::samples& out);

}  // namespace vorbis
}  // namespace skorn

#endif
