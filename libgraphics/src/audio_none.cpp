// audio_none.cpp - a sound output with no device (backend.hpp): every call
// says so, as on a machine without sound. Every backend links it until it
// has a device of its own (on the desktop SDL's audio, whose callback takes
// the frames the library pushed, so that no callback reaches into the
// library; in the page Web Audio); the memory backend keeps it.
#include "backend.hpp"

namespace skorn {
namespace backend {

bool audio_open(const audio_format&, audio_format&) { return false; }
int audio_room() { return 0; }
bool audio_push(const std::int16_t*, int) { return false; }
bool audio_push(const float*, int) { return false; }
void audio_close() {}

}  // namespace backend
}  // namespace skorn
