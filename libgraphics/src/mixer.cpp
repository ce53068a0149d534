// mixer.cpp - voices mixed into the output's frames (mixer.hpp has the
// rules). Runs on the output's own thread, under the output's lock.
#include "mixer.hpp"

#include <algorithm>
#include <utility>

namespace skorn {
namespace mix {

void mixer::output(int rate, int channels) {
    stop_all();
    out_rate = rate;
    out_channels = channels;
}

bool mixer::start(std::shared_ptr<const samples> s, int volume) {
    if (out_rate <= 0 || !s || s->frames() < 1) return false;
    voice* v = &voice_of[0];
    for (voice& w : voice_of) {
        if (!w.s) {
            v = &w;
            break;
        }
        if (w.order < v->order) v = &w;
    }
    v->step = (static_cast<std::uint64_t>(s->rate) << 32) / static_cast<std::uint64_t>(out_rate);
    v->s = std::move(s);
    v->at = 0;
    v->volume = std::clamp(volume, 0, 100);
    v->order = ++started;
    return true;
}

void mixer::stop(const samples* s) {
    for (voice& v : voice_of)
        if (v.s.get() == s) v.s.reset();
}

void mixer::stop_all() {
    for (voice& v : voice_of) v.s.reset();
}

int mixer::playing() const {
    return static_cast<int>(
        std::count_if(std::begin(voice_of), std::end(voice_of), [](const voice& v) { return !!v.s; }));
}

namespace {

// A's value a fraction (16 bits) of the way to b, rounded down.
inline int between(int a, int b, std::uint32_t frac) {
    return a + static_cast<int>((static_cast<long long>(b - a) * frac) >> 16);
}

}  // namespace

// In chunks, each summed in full ints before it is kept within 16 bits, so
// voices that cancel out are heard as they sum, whatever their order.
void mixer::render(std::int16_t* out, int n) {
    constexpr int chunk = 256;
    const int ch = out_channels == 2 ? 2 : 1;
    for (int done = 0; done < n; done += chunk) {
        const int m = std::min(chunk, n - done);
        int sum[chunk * 2] = {};
        for (voice& v : voice_of)
            if (v.s) add(v, sum, m, ch);
        std::int16_t* o = out + static_cast<std::ptrdiff_t>(done) * ch;
        for (int i = 0; i < m * ch; ++i) o[i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
    }
}

void mixer::add(voice& v, int* sum, int n, int ch) {
    const samples& s = *v.s;
    const long long frames = s.frames();
    const std::int16_t* d = s.data.data();
    for (int i = 0; i < n; ++i) {
        const long long at = static_cast<long long>(v.at >> 32);
        if (at >= frames) {
            v.s.reset();
            return;
        }
        const std::uint32_t frac = static_cast<std::uint32_t>(v.at >> 16) & 0xFFFF;
        const long long next = at + 1 < frames ? at + 1 : at;
        const int left = between(d[at * s.channels], d[next * s.channels], frac);
        const int right = s.channels == 2 ? between(d[at * 2 + 1], d[next * 2 + 1], frac) : left;
        if (ch == 1) {
            sum[i] += (left + right) / 2 * v.volume / 100;
        } else {
            sum[2 * i] += left * v.volume / 100;
            sum[2 * i + 1] += right * v.volume / 100;
        }
        v.at += v.step;
    }
}

}  // namespace mix
}  // namespace skorn
