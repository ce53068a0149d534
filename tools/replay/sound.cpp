// The program's sound, captured on the virtual clock (REPLAY_SOUND, the
// launcher's --sound FILE): no device is opened; the program's audio
// callback is asked for exactly the frames due by the virtual time, on the
// program's own thread, and they go to FILE as a WAV. A program changes what
// its callback plays only while it holds SDL_LockAudio, so rendering up to
// the virtual time there, and at the end, gives the stream a device would
// have played, the same every run: a sound starts on the millisecond of the
// virtual clock it was played at.  Without REPLAY_SOUND every call goes to
// SDL (its dummy driver, unless SDL_AUDIODRIVER names another).

#include "clock.hpp"
#include "sdl_next.hpp"
#include "session.hpp"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace replay;

namespace {

struct capture {
    std::FILE* file = nullptr;  // open while the program's audio is
    SDL_AudioSpec spec{};
    int frame_bytes = 0;
    bool paused = true;
    std::uint64_t opened_ms = 0;
    std::uint64_t frames_done = 0;
    std::uint64_t bytes_written = 0;
};

capture& sound() {
    static capture c;
    return c;
}

const char* capture_file() {
    const char* f = std::getenv("REPLAY_SOUND");
    return f && *f ? f : nullptr;
}

void put(std::vector<Uint8>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<Uint8>(v >> (8 * i)));
}

// The WAV header for what is written so far (rewritten at the end).
void write_header(capture& c) {
    const int bits = (c.spec.format & 0xFF);
    std::vector<Uint8> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    put(h, static_cast<std::uint32_t>(36 + c.bytes_written), 4);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(h, 16, 4);
    put(h, 1, 2);
    put(h, c.spec.channels, 2);
    put(h, static_cast<std::uint32_t>(c.spec.freq), 4);
    put(h, static_cast<std::uint32_t>(c.spec.freq * c.frame_bytes), 4);
    put(h, static_cast<std::uint32_t>(c.frame_bytes), 2);
    put(h, static_cast<std::uint32_t>(bits), 2);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    put(h, static_cast<std::uint32_t>(c.bytes_written), 4);
    std::fseek(c.file, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), c.file);
    std::fseek(c.file, 0, SEEK_END);
}

// The frames due by the virtual time, a buffer at a time as a device asks.
void render_to_now(capture& c) {
    if (!c.file) return;
    const std::uint64_t due = (timing().now - c.opened_ms) * static_cast<std::uint64_t>(c.spec.freq) / 1000;
    std::vector<Uint8> buffer(static_cast<std::size_t>(c.spec.samples) * static_cast<std::size_t>(c.frame_bytes));
    while (c.frames_done < due) {
        const std::uint64_t n = std::min<std::uint64_t>(due - c.frames_done, c.spec.samples);
        const int len = static_cast<int>(n) * c.frame_bytes;
        std::fill(buffer.begin(), buffer.end(), static_cast<Uint8>(c.spec.format == AUDIO_U8 ? 0x80 : 0));
        if (!c.paused) c.spec.callback(c.spec.userdata, buffer.data(), len);
        std::fwrite(buffer.data(), 1, static_cast<std::size_t>(len), c.file);
        c.frames_done += n;
        c.bytes_written += static_cast<std::uint64_t>(len);
    }
}

void finish() {
    capture& c = sound();
    if (!c.file) return;
    render_to_now(c);
    write_header(c);
    std::fclose(c.file);
    c.file = nullptr;
    logf("sound: %llu frames captured", static_cast<unsigned long long>(c.frames_done));
}

}  // namespace

extern "C" {

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
    PASS_SDL_CALLS(SDL_OpenAudio, desired, obtained);
    const char* name = capture_file();
    if (!name) return REAL(SDL_OpenAudio)(desired, obtained);
    use();
    capture& c = sound();
    if (c.file || !desired || !desired->callback || desired->freq <= 0 || desired->channels < 1 ||
        desired->channels > 2 || (desired->format != AUDIO_S16SYS && desired->format != AUDIO_U8)) {
        REAL(SDL_SetError)("replay captures 8-bit or 16-bit mono or stereo sound only");
        return -1;
    }
    c.file = std::fopen(name, "wb");
    if (!c.file) {
        REAL(SDL_SetError)("replay cannot write the sound to %s", name);
        return -1;
    }
    c.spec = *desired;
    if (c.spec.samples == 0) c.spec.samples = 1024;
    c.frame_bytes = c.spec.channels * ((c.spec.format & 0xFF) / 8);
    c.spec.size = static_cast<Uint32>(c.spec.samples * c.frame_bytes);
    c.paused = true;
    c.opened_ms = timing().now;
    c.frames_done = c.bytes_written = 0;
    write_header(c);
    if (obtained) *obtained = c.spec;
    static bool registered = false;
    if (!registered) registered = std::atexit(finish) == 0;
    logf("sound: %d Hz, %d channel(s), to %s", c.spec.freq, c.spec.channels, name);
    return 0;
}

void SDL_PauseAudio(int pause_on) {
    PASS_SDL_CALLS(SDL_PauseAudio, pause_on);
    if (!capture_file()) return REAL(SDL_PauseAudio)(pause_on);
    render_to_now(sound());
    sound().paused = pause_on != 0;
}

void SDL_LockAudio(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_LockAudio)();
    if (!capture_file()) return REAL(SDL_LockAudio)();
    render_to_now(sound());
}

void SDL_UnlockAudio(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_UnlockAudio)();
    if (!capture_file()) return REAL(SDL_UnlockAudio)();
}

void SDL_CloseAudio(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_CloseAudio)();
    if (!capture_file()) return REAL(SDL_CloseAudio)();
    finish();
}

}  // extern "C"
