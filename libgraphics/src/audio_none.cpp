// audio_none.cpp - a sound output with no device (backend.hpp): every call
// says so, as on a machine without sound. The page links it until it has
// Web Audio of its own.
#include "backend.hpp"

namespace skorn {
namespace backend {

bool audio_open(const audio_format&, audio_format&, audio_fill) { return false; }
bool audio_opened() { return false; }
void audio_lock() {}
void audio_unlock() {}
void audio_close() {}

}  // namespace backend
}  // namespace skorn
