// Shared by the tests of snowflakes and particles: tell whether a frame
// carries a given label line, and find the pixels of one colour.
#ifndef PROGRAM_TEST_LABELS_HPP
#define PROGRAM_TEST_LABELS_HPP

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics.hpp"
#include "replay_run.hpp"

namespace program_test {

// The pixels that a label line covers: the library's own text drawn in white
// on a black off-screen canvas of the window's size, from the pen (x, y), as
// the programs draw it: `first`, then `second` where the first left the pen.
// The font's coverages are all or nothing, so these are exactly the pure
// white pixels that the line puts on a frame.
inline const std::vector<bool>& label_mask(int w, int h, int x, int y, const std::string& first,
                                           const std::string& second) {
    static std::map<std::string, std::vector<bool>> cache;
    std::string key = std::to_string(w) + "x" + std::to_string(h) + ":" + first + "|" + second;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    skorn::canvas c(w, h);
    c << skorn::color(255, 255, 255) << skorn::move_to(x, y) << skorn::text(first) << skorn::text(second);
    // Named for this process: tests of one checker may run side by side.
    const std::string file = scratch_file("label") + ".bmp";
    picture p = drawn(c, file);
    std::remove(file.c_str());
    std::vector<bool> mask(p.px.size());
    for (std::size_t i = 0; i < p.px.size(); ++i) mask[i] = p.px[i] == 0xFFFFFF;
    return cache.emplace(key, std::move(mask)).first->second;
}

// Neither program ever draws pure white except in its label (grey levels and
// colour components stop at 254), so a frame shows a label line exactly when
// its pure white pixels are those of the line.
inline bool shows_label(const picture& f, const std::vector<bool>& mask) {
    if (mask.size() != f.px.size()) return false;
    for (std::size_t i = 0; i < f.px.size(); ++i)
        if ((f.px[i] == 0xFFFFFF) != mask[i]) return false;
    return true;
}

// The positions of the pixels of one colour.
inline std::vector<std::pair<int, int>> pixels_of(const picture& f, std::uint32_t colour) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (f.at(x, y) == colour) found.emplace_back(x, y);
    return found;
}

}  // namespace program_test

#endif
