// audio_sdl.cpp - the desktop's sound output (backend.hpp): SDL 1.2's audio,
// started at the first open and tried once, whose callback asks the
// library's mixer for each buffer. SDL_AUDIODRIVER chooses the device as SDL
// does (dummy: one that plays to nowhere; disk: a file, SDL_DISKAUDIOFILE).
#include <SDL.h>

#include "backend.hpp"

namespace skorn {
namespace backend {

namespace {

audio_fill asked = nullptr;  // non-null while open
int frame_bytes = 4;
bool refused = false;  // SDL had no device: it is not asked again

void callback(void*, Uint8* stream, int len) {
    if (asked) asked(reinterpret_cast<std::int16_t*>(stream), len / frame_bytes);
}

}  // namespace

// SDL converts to the device's own format itself (no `obtained` spec), so
// the library always mixes what it asked for.
bool audio_open(const audio_format& wanted, audio_format& got, audio_fill fill) {
    if (asked || refused || !fill || wanted.rate <= 0 || wanted.channels < 1 || wanted.channels > 2) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        refused = true;
        return false;
    }
    SDL_AudioSpec spec{};
    spec.freq = wanted.rate;
    spec.format = AUDIO_S16SYS;
    spec.channels = static_cast<Uint8>(wanted.channels);
    spec.samples = 1024;  // 23 ms at 44.1 kHz: soon enough after the play
    spec.callback = callback;
    asked = fill;
    frame_bytes = 2 * wanted.channels;
    if (SDL_OpenAudio(&spec, nullptr) != 0) {
        asked = nullptr;
        refused = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    got = wanted;
    SDL_PauseAudio(0);
    return true;
}

bool audio_opened() { return asked != nullptr; }

void audio_lock() {
    if (asked) SDL_LockAudio();
}

void audio_unlock() {
    if (asked) SDL_UnlockAudio();
}

void audio_close() {
    if (!asked) return;
    SDL_CloseAudio();
    asked = nullptr;
}

}  // namespace backend
}  // namespace skorn
