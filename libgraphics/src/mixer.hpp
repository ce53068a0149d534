// mixer.hpp - the rules of sound, written once for every backend: what a
// sound's samples are, how many play at once, and how they become the
// output's frames. Integer arithmetic only, so every backend and every run
// gives the same samples; plain C++, tested with no device. Internal: only
// the library and its tests include it.
#ifndef SKORN_MIXER_HPP
#define SKORN_MIXER_HPP

#include <cstdint>
#include <memory>
#include <vector>

namespace skorn {

// A sound as loaded (graphics.hpp names it for `sound` to hold):
// interleaved signed 16-bit frames at their own rate.
namespace detail {
struct sound_data {
    int rate = 0;      // frames a second, mix::min_rate to mix::max_rate
    int channels = 0;  // 1 or 2
    std::vector<std::int16_t> data;
    long long frames() const { return channels ? static_cast<long long>(data.size()) / channels : 0; }
};
}  // namespace detail

namespace mix {

using samples = detail::sound_data;

constexpr int min_rate = 1000;
constexpr int max_rate = 192000;
constexpr long long max_frames = 1 << 24;  // six minutes at 44.1 kHz: a sound is refused beyond

// Sounds playing at once. When all are busy, a new one takes the place of
// the one that started first: a game's latest event is the one to hear.
constexpr int voices = 8;

class mixer {
public:
    // What render makes: frames a second and channels (1 or 2). Playing
    // sounds stop.
    void output(int rate, int channels);

    // Starts s (frames() >= 1) at a volume of 0 to 100 on a voice; false with
    // no output set.
    bool start(std::shared_ptr<const samples> s, int volume);
    void stop(const samples* s);  // every voice playing s
    void stop_all();
    int playing() const;  // voices busy

    // The next n frames of the output: every playing sound's samples at the
    // output's rate (linear steps between its own, in 32.32 fixed point),
    // its channels to the output's (mono to both sides, the mean of both
    // for a mono output, rounded toward zero), times volume / 100 (toward
    // zero), summed and kept within 16 bits. Silence where nothing plays.
    void render(std::int16_t* out, int n);

private:
    struct voice {
        std::shared_ptr<const samples> s;  // null: free
        std::uint64_t at = 0;              // position in s's frames, 32.32
        std::uint64_t step = 0;            // s's frames per output frame, 32.32
        int volume = 0;
        std::uint64_t order = 0;  // when it started, for taking the oldest
    };
    static void add(voice& v, int* sum, int n, int ch);  // v's next n frames onto sum; frees v at its end
    voice voice_of[voices];
    std::uint64_t started = 0;
    int out_rate = 0;
    int out_channels = 0;
};

}  // namespace mix
}  // namespace skorn

#endif
