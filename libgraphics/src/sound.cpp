// sound.cpp - `sound`: files and tones to samples (wav.hpp, vorbis.hpp),
// the output opened at the first play, and the one mixer (mixer.hpp) that
// the output's thread asks for frames.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "backend.hpp"
#include "graphics.hpp"
#include "mixer.hpp"
#include "vorbis.hpp"
#include "wav.hpp"

namespace skorn {

namespace {

constexpr std::size_t most_file_bytes = std::size_t(64) << 20;

// Tones are made at the rate the output is asked for; a square wave at a
// quarter of full scale leaves room for a few at once before they clip.
constexpr int tone_rate = 44100;
constexpr int tone_level = 8192;
constexpr int fade_frames = tone_rate / 200;  // 5 ms in and out, so it starts and ends without a click

// Never destroyed: the output's thread may still ask for frames while the
// program's globals go.
mix::mixer& the_mixer() {
    static mix::mixer* m = new mix::mixer;
    return *m;
}

void fill(std::int16_t* frames, int n) { the_mixer().render(frames, n); }

// Opened at the first play, so that a program without sound never touches
// the device; each new output starts with nothing playing.
bool output_open() {
    if (backend::audio_opened()) return true;
    backend::audio_format got;
    if (!backend::audio_open(backend::audio_format{tone_rate, 2}, got, fill)) return false;
    backend::audio_lock();
    the_mixer().output(got.rate, got.channels);
    backend::audio_unlock();
    return true;
}

// The reader's question (backend::file_read): a WAV's header says its size;
// an Ogg stream is read whole, one byte past the most, to refuse a longer one.
std::size_t wanted(const unsigned char* d, std::size_t n) {
    if (n < 12) return 12;
    if (wav::is_wav(d, n)) return wav::wanted_bytes(d, n, most_file_bytes);
    if (vorbis::is_ogg(d, n)) return most_file_bytes + 1;
    return 0;
}

}  // namespace

bool sound::load(const string& file) {
    if (file.find('\0') != string::npos) return false;
    try {
        std::vector<unsigned char> bytes;
        if (!backend::file_read(file, wanted, bytes) || bytes.size() > most_file_bytes) return false;
        auto s = std::make_shared<mix::samples>();
        if (!wav::decode(bytes.data(), bytes.size(), *s) && !vorbis::decode(bytes.data(), bytes.size(), *s))
            return false;
        samples = std::move(s);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Frame i of n is high or low by the half period it falls in, counted in
// integers so that every platform makes the same samples.
bool sound::tone(int hz, int ms) {
    if (hz < 20 || hz > 20000 || ms < 1 || ms > 10000) return false;
    try {
        auto s = std::make_shared<mix::samples>();
        s->rate = tone_rate;
        s->channels = 1;
        const long long n = static_cast<long long>(tone_rate) * ms / 1000;
        const long long fade = std::min<long long>(fade_frames, n / 2);
        s->data.resize(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i) {
            const long long level = tone_level * std::min({i, n - 1 - i, fade}) / fade;
            const bool low = (i * 2 * hz / tone_rate) % 2 != 0;
            s->data[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(low ? -level : level);
        }
        samples = std::move(s);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool sound::volume(int v) {
    if (v < 0 || v > 100) return false;
    vol = v;
    return true;
}

bool sound::play() {
    if (!samples || !output_open()) return false;
    backend::audio_lock();
    const bool started = the_mixer().start(samples, vol);
    backend::audio_unlock();
    return started;
}

void sound::stop() {
    if (!samples || !backend::audio_opened()) return;
    backend::audio_lock();
    the_mixer().stop(samples.get());
    backend::audio_unlock();
}

}  // namespace skorn
