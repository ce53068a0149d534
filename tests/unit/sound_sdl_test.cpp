// Sound through SDL's own audio, each case in a process of its own (SDL
// chooses its driver once): the disk driver writes what would be heard, and
// it is the mixer's frames exactly; the dummy driver is a device that plays
// to nowhere, so play says true; with no device play says false, every time.
// On Windows too (tests/windows), under wine.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support.hpp"

using namespace skorn;

namespace {

std::vector<std::int16_t> read_samples(const std::string& name) {
    std::vector<std::int16_t> got;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return got;
    std::int16_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 2, 4096, f)) > 0;) got.insert(got.end(), chunk, chunk + n);
    std::fclose(f);
    return got;
}

void set_env(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

long long file_size(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace

// A 20 ms tone as the disk driver writes it (44.1 kHz, stereo, 16 bits):
// silence until the buffer after the play, then the tone's frames, both
// sides alike, exactly as the rule makes them, then silence again.
TEST(SoundOnSdl, TheDiskDriverWritesWhatIsHeard) {
    const std::string file = skorn_test::temp_name("heard.raw");
    set_env("SDL_AUDIODRIVER", "disk");
    set_env("SDL_DISKAUDIOFILE", file.c_str());
    set_env("SDL_DISKAUDIODELAY", "5");
    sound beep;
    ASSERT_TRUE(beep.tone(1000, 20));
    ASSERT_TRUE(beep.play());
    const int n = 882, fade = 220;
    // Written a buffer at a time: wait for the tone and a buffer beyond it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (file_size(file) < 4LL * (n + 8192) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Closed, the driver's file can be read (on Windows not before).
    SDL_CloseAudio();
    const std::vector<std::int16_t> heard = read_samples(file);
    std::remove(file.c_str());
    std::size_t start = 0;
    while (start < heard.size() && heard[start] == 0) ++start;
    ASSERT_LT(start + 2 * (n + 1000), heard.size());
    start -= 2;  // the tone's first frame is 0: it fades in
    std::vector<std::int16_t> expected(2 * (n + 1000), 0);
    for (int i = 0; i < n; ++i) {
        const int level = 8192 * std::min({i, n - 1 - i, fade}) / fade;
        expected[2 * i] = expected[2 * i + 1] = static_cast<std::int16_t>((i * 2000 / 44100) % 2 ? -level : level);
    }
    EXPECT_EQ(std::vector<std::int16_t>(heard.begin() + static_cast<std::ptrdiff_t>(start),
                                        heard.begin() + static_cast<std::ptrdiff_t>(start + expected.size())),
              expected);
}

TEST(SoundOnSdl, TheDummyDriverPlaysToNowhere) {
    set_env("SDL_AUDIODRIVER", "dummy");
    sound beep;
    ASSERT_TRUE(beep.tone(440, 50));
    EXPECT_TRUE(beep.play());
    EXPECT_TRUE(beep.play());
    beep.stop();
}

TEST(SoundOnSdl, WithNoDeviceEveryPlaySaysFalse) {
    set_env("SDL_AUDIODRIVER", "no-such-driver");
    sound beep;
    ASSERT_TRUE(beep.tone(440, 50));
    EXPECT_FALSE(beep.play());
    EXPECT_FALSE(beep.play());
    beep.stop();
    gout.open(10, 10);  // the window is as it would be
    EXPECT_EQ(gout.width(), 10);
}
