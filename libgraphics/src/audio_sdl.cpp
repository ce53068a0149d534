// audio_sdl.cpp - the desktop's sound output (backend.hpp): none yet. A later
// one opens SDL's audio and hands its callback the frames the library pushed,
// so that no callback reaches into the library.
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
