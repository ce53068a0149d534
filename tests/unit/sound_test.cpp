// Sound on the memory backend, sample for sample: what a tone, a WAV and an
// Ogg file play, at the device's rate and channels, mixed, at a volume,
// kept within 16 bits; the voices' limit; files refused whole; and with no
// device, nothing played.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend_memory.hpp"
#include "support.hpp"

using namespace skorn;
namespace memory = skorn::backend::memory;
using skorn_test::temp_name;

namespace {

using samples = std::vector<std::int16_t>;
using bytes = std::vector<unsigned char>;

void put16(bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void put_id(bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A WAV file: its fmt chunk as given, then the data chunk of the samples
// (16 bits: as they are; 8 bits: the low byte of each, as stored).
struct wav_spec {
    int rate = 44100, channels = 1, bits = 16, coding = 1;
};
bytes wav_file(const wav_spec& w, const std::vector<int>& values) {
    bytes fmt;
    put16(fmt, static_cast<unsigned>(w.coding));
    put16(fmt, static_cast<unsigned>(w.channels));
    put32(fmt, static_cast<std::uint32_t>(w.rate));
    put32(fmt, static_cast<std::uint32_t>(w.rate * w.channels * w.bits / 8));
    put16(fmt, static_cast<unsigned>(w.channels * w.bits / 8));
    put16(fmt, static_cast<unsigned>(w.bits));
    if (w.coding == 0xFFFE) {  // extensible: 22 more bytes, PCM's GUID first
        put16(fmt, 22);
        put16(fmt, static_cast<unsigned>(w.bits));
        put32(fmt, 3);
        put16(fmt, 1);
        fmt.insert(fmt.end(), 14, 0);
    }
    bytes data;
    for (int v : values) {
        if (w.bits == 8)
            data.push_back(static_cast<unsigned char>(v));
        else
            put16(data, static_cast<unsigned>(v) & 0xFFFF);
    }
    bytes f;
    put_id(f, "RIFF");
    put32(f, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    put_id(f, "WAVE");
    put_id(f, "fmt ");
    put32(f, static_cast<std::uint32_t>(fmt.size()));
    f.insert(f.end(), fmt.begin(), fmt.end());
    put_id(f, "data");
    put32(f, static_cast<std::uint32_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

std::string written(const std::string& leaf, const bytes& b) {
    const std::string name = temp_name(leaf);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    return name;
}

bool load_wav(sound& s, const wav_spec& w, const std::vector<int>& values) {
    const std::string name = written("sound.wav", wav_file(w, values));
    const bool ok = s.load(name);
    std::remove(name.c_str());
    return ok;
}

// Stereo frames with both sides alike, then silence to `frames`.
samples both_sides(const std::vector<int>& mono, int frames) {
    samples out(static_cast<std::size_t>(frames) * 2, 0);
    for (std::size_t i = 0; i < mono.size(); ++i) out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(mono[i]);
    return out;
}

void open_device(int rate = 44100, int channels = 2) { memory::sound_device(true, backend::audio_format{rate, channels}); }

}  // namespace

// The square wave with its fades, from the rule it is made by: frame i of n
// is high in even half periods (i * 2 * hz / 44100), its level rising from
// 0 over the first 220 frames and falling to 0 over the last.
TEST(Sound, AToneIsASquareWaveFadedInAndOut) {
    open_device();
    sound beep;
    ASSERT_TRUE(beep.tone(1000, 20));
    ASSERT_TRUE(beep.play());
    const int n = 882, fade = 220;
    std::vector<int> expected(n);
    for (int i = 0; i < n; ++i) {
        const int level = 8192 * std::min({i, n - 1 - i, fade}) / fade;
        expected[static_cast<std::size_t>(i)] = (i * 2000 / 44100) % 2 ? -level : level;
    }
    EXPECT_EQ(memory::hear(n + 100), both_sides(expected, n + 100));
    EXPECT_EQ(expected[22], 8192 * 22 / 220);  // the first low half period starts at frame 23
    EXPECT_EQ(expected[23], -8192 * 23 / 220);
}

// What a WAV holds reaches the device's frames exactly when the rates
// match, its channels to the device's; between rates the mixer steps
// linearly (rounding down) and holds the last frame.
TEST(Sound, AWavPlaysAsStoredOnTheDevicesChannelsAndRate) {
    struct {
        const char* name;
        wav_spec file;
        std::vector<int> stored;
        int device_rate, device_channels;
        std::vector<int> heard;  // interleaved, then silence
    } cases[] = {
        {"16-bit mono to stereo", {44100, 1, 16, 1}, {1, -1, 32767, -32768}, 44100, 2,
         {1, 1, -1, -1, 32767, 32767, -32768, -32768}},
        {"8-bit mono", {44100, 1, 8, 1}, {128, 0, 255, 129}, 44100, 2, {0, 0, -32768, -32768, 32512, 32512, 256, 256}},
        {"16-bit stereo", {44100, 2, 16, 1}, {100, -200, 300, -400}, 44100, 2, {100, -200, 300, -400}},
        {"stereo to mono: the mean, toward zero", {44100, 2, 16, 1}, {101, 0, -101, 0, 32767, 32767}, 44100, 1,
         {50, -50, 32767}},
        {"extensible PCM", {44100, 1, 16, 0xFFFE}, {7, 8}, 44100, 2, {7, 7, 8, 8}},
        {"half the rate: the steps between", {22050, 1, 16, 1}, {0, 1000, -1000, 32767}, 44100, 1,
         {0, 500, 1000, 0, -1000, 15883, 32767, 32767}},
        {"twice the rate: every other", {88200, 1, 16, 1}, {1, 2, 3, 4, 5}, 44100, 1, {1, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_device(c.device_rate, c.device_channels);
        sound s;
        ASSERT_TRUE(load_wav(s, c.file, c.stored));
        ASSERT_TRUE(s.play());
        const int frames = 12;
        samples expected(static_cast<std::size_t>(frames * c.device_channels), 0);
        std::copy(c.heard.begin(), c.heard.end(), expected.begin());
        EXPECT_EQ(memory::hear(frames), expected);
    }
}

// Sounds playing together add up, each at its own volume, and the sum is
// kept within 16 bits (after it is summed: two that cancel are silent).
TEST(Sound, SoundsMixAtTheirVolumesWithinSixteenBits) {
    open_device(44100, 1);
    sound loud, quiet, against;
    ASSERT_TRUE(load_wav(loud, {}, {20000, -20000, 10000, 30000}));
    ASSERT_TRUE(load_wav(quiet, {}, {20000, -20000, 10000, -30001}));
    ASSERT_TRUE(load_wav(against, {}, {-32768, 32767, 0, 0}));
    ASSERT_TRUE(quiet.volume(50));
    ASSERT_TRUE(loud.play());
    ASSERT_TRUE(quiet.play());
    EXPECT_EQ(memory::hear(5), (samples{30000, -30000, 15000, 15000, 0}));
    ASSERT_TRUE(loud.play());
    ASSERT_TRUE(loud.play());
    EXPECT_EQ(memory::hear(4), (samples{32767, -32768, 20000, 32767}));
    ASSERT_TRUE(loud.play());
    ASSERT_TRUE(loud.play());
    ASSERT_TRUE(against.play());
    EXPECT_EQ(memory::hear(2), (samples{7232, -7233}));  // 40000 - 32768, -40000 + 32767
    loud.stop();
    ASSERT_TRUE(against.volume(0));
    EXPECT_FALSE(against.volume(101));
    EXPECT_FALSE(against.volume(-1));
    ASSERT_TRUE(against.play());
    EXPECT_EQ(memory::hear(2), (samples{0, 0}));  // silent, as its volume is 0 (not 100)
}

// Eight play at once; a ninth takes the place of the first, the others
// play on. stop silences every play of a sound and of its copies.
TEST(Sound, EightVoicesTheOldestGivesWayAndStopSilences) {
    open_device(44100, 1);
    std::vector<sound> s(9);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(load_wav(s[static_cast<std::size_t>(i)], {}, std::vector<int>(4, 1 << i)));
    for (sound& one : s) ASSERT_TRUE(one.play());
    EXPECT_EQ(memory::hear(1), (samples{511 - 1}));
    sound copy = s[8];
    ASSERT_TRUE(copy.play());  // takes the place of 2
    EXPECT_EQ(memory::hear(1), (samples{508 + 256}));
    copy.stop();
    EXPECT_EQ(memory::hear(1), (samples{508 - 256}));
    s[3].stop();
    EXPECT_EQ(memory::hear(2), (samples{508 - 256 - 8, 0}));
}

// An Ogg Vorbis file plays as the reference decoder decodes it (within the
// rounding the two decoders differ by), sides kept apart: 440 Hz on the
// left, 660 Hz on the right.
TEST(Sound, AnOggFilePlaysWhatItHolds) {
    open_device();
    sound ogg, reference;
    ASSERT_TRUE(ogg.load(SKORN_SOUNDS_DIR "/two-tones.ogg"));
    ASSERT_TRUE(reference.load(SKORN_SOUNDS_DIR "/two-tones-decoded.wav"));
    ASSERT_TRUE(ogg.play());
    const samples heard = memory::hear(4410 + 10);
    open_device();
    ASSERT_TRUE(reference.play());
    const samples expected = memory::hear(4410 + 10);
    ASSERT_EQ(heard.size(), expected.size());
    int worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) worst = std::max(worst, std::abs(heard[i] - expected[i]));
    EXPECT_LE(worst, 2);
    EXPECT_EQ(samples(heard.end() - 20, heard.end()), samples(20, 0));  // 4410 frames, then silence
    EXPECT_NE(samples(heard.end() - 22, heard.end() - 20), samples(2, 0));
}

// A file is refused whole: the sound keeps what it had. So are tones out of
// range; nothing loaded plays nothing.
TEST(Sound, WhatCannotBeLoadedChangesNothing) {
    open_device(44100, 1);
    sound s;
    EXPECT_FALSE(s.play());  // nothing loaded
    ASSERT_TRUE(load_wav(s, {}, {1234}));
    bytes truncated = wav_file({}, {1, 2, 3});
    truncated.pop_back();
    bytes data_first = wav_file({}, {5});
    bytes no_data(data_first.begin(), data_first.begin() + 36);
    no_data[4] = 28;
    const struct {
        const char* name;
        bytes file;
    } files[] = {
        {"empty", {}},
        {"a BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"truncated data", truncated},
        {"no data chunk", no_data},
        {"no frame", wav_file({}, {})},
        {"24 bits", wav_file({44100, 1, 24, 1}, {1, 2, 3})},
        {"3 channels", wav_file({44100, 3, 16, 1}, {1, 2, 3})},
        {"rate 999", wav_file({999, 1, 16, 1}, {1})},
        {"rate 192001", wav_file({192001, 1, 16, 1}, {1})},
        {"float", wav_file({44100, 1, 16, 3}, {1})},
        {"Ogg header, no stream", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string name = written("bad.wav", f.file);
        EXPECT_FALSE(s.load(name));
        std::remove(name.c_str());
    }
    // Damaged Ogg streams: a comment as long as a header's 32 bits say, more
    // comments than the packet holds, and a packet cut short (each refused,
    // nothing of the decoder left).
    for (const char* ogg : {"/huge-comment.ogg", "/comments-past-end.ogg", "/cut-packet.ogg"})
        EXPECT_FALSE(s.load(std::string(SKORN_SOUNDS_DIR) + ogg)) << ogg;
    EXPECT_FALSE(s.load(temp_name("missing.wav")));
    EXPECT_FALSE(s.load(::testing::TempDir()));
    for (int hz : {19, 20001, 0, -440, 1 << 30})
        EXPECT_FALSE(s.tone(hz, 100)) << hz;
    for (int ms : {0, -1, 10001, 1 << 30})
        EXPECT_FALSE(s.tone(440, ms)) << ms;
    ASSERT_TRUE(s.play());
    EXPECT_EQ(memory::hear(2), (samples{1234, 0}));
}

// No device: play says false, and nothing of it waits to play when one
// comes. What plays on a device goes with it: the next device starts
// silent.
TEST(Sound, WithNoDeviceNothingPlays) {
    sound s;
    ASSERT_TRUE(s.tone(440, 10));
    EXPECT_FALSE(s.play());
    s.stop();
    open_device();
    ASSERT_TRUE(s.play());
    const samples alone = memory::hear(441 + 10);
    EXPECT_NE(alone, samples(alone.size(), 0));
    ASSERT_TRUE(s.play());
    open_device();  // that device goes, another comes
    EXPECT_TRUE(memory::hear(1).empty());
    ASSERT_TRUE(s.play());
    EXPECT_EQ(memory::hear(441 + 10), alone);
}
