// picture.hpp - frames as pixels: read with the library's own BMP reader (as
// replay's comparison reads them), compared within a tolerance, and the
// pictures a report shows, written as PNG.
#ifndef SKORN_GRADE_PICTURE_HPP
#define SKORN_GRADE_PICTURE_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace grade {

struct picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;  // 0x00RRGGBB, top row first
};

bool load_bmp(const std::string& path, picture& out);

// Pixels that differ over the box holding both pictures: a pixel the other
// does not reach differs, and so does one with a channel more than
// `tolerance` apart.
long count_differing(const picture& expected, const picture& actual, int tolerance);

// The box holding both: the expected picture dimmed to grey, differing
// pixels red, where only one of them reaches blue.
picture difference(const picture& expected, const picture& actual, int tolerance);

bool save_png(const std::string& path, const picture& p);

}  // namespace grade

#endif
