// scalar.cpp - the dots benchmark's raw loop compiled without vectorisation
// (see CMakeLists.txt): the library sets its pen and colour dot by dot, so
// this is the raw loop that does the same work one dot at a time.
#include <cstddef>
#include <cstdint>

void dots_raw_scalar(std::uint32_t* first, std::ptrdiff_t st, const int (&heat)[130][100]) {
    for (int x = 0; x < 130; ++x)
        for (int y = 0; y < 100; ++y) {
            int v = heat[x][y];
            first[y * st + x] = static_cast<std::uint32_t>(((v & 255) << 16) | (((v / 5) & 255) << 8));
        }
}
