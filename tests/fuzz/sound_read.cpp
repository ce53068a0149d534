// libFuzzer target for the sound decoders and the mixer alone: any bytes as
// a whole WAV file and as an Ogg Vorbis stream. What a decoder takes must be
// a sound the mixer plays (a rate and channels it knows, at least one frame,
// within its length), and mixing it, at a rate and channels the input
// chooses, must stay within its samples, which the address sanitizer watches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mixer.hpp"
#include "vorbis.hpp"
#include "wav.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // A copy of exactly the bytes after the first: a read past them is caught.
    const std::vector<unsigned char> file(data + 1, data + size);
    auto s = std::make_shared<skorn::mix::samples>();
    if (!skorn::wav::decode(file.data(), file.size(), *s) && !skorn::vorbis::decode(file.data(), file.size(), *s))
        return 0;
    if (s->channels < 1 || s->channels > 2 || s->rate < skorn::mix::min_rate || s->rate > skorn::mix::max_rate ||
        s->frames() < 1 || s->frames() > skorn::mix::max_frames ||
        s->data.size() != static_cast<std::size_t>(s->frames() * s->channels))
        std::abort();
    static const int rates[] = {8000, 22050, 44100, 48000, 96000, 1000, 192000, 11025};
    skorn::mix::mixer m;
    m.output(rates[data[0] % 8], 1 + (data[0] >> 7));
    if (!m.start(s, data[0] % 101) || !m.start(s, 100)) std::abort();
    std::vector<std::int16_t> out(2 * 4096);
    for (int i = 0; i < 4 && m.playing() > 0; ++i) m.render(out.data(), 4096);
    return 0;
}
