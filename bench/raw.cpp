// raw.cpp - the dots benchmark's raw loop: the fire program's colours stored
// straight into the pixels. In a file of its own, with the grid handed over
// and the pixels marked as not overlapping it (the fire program's grid is a
// local array, which no store can reach), so that the compiler treats it the
// same way whatever else the benchmark file holds. scalar.cpp builds it again
// without vectorisation.
#include <cstddef>
#include <cstdint>

#ifndef DOTS_RAW
#define DOTS_RAW dots_raw
#endif

void DOTS_RAW(std::uint32_t* __restrict first, std::ptrdiff_t st, const int (&heat)[130][100]) {
    for (int x = 0; x < 130; ++x)
        for (int y = 0; y < 100; ++y) {
            int v = heat[x][y];
            first[y * st + x] = static_cast<std::uint32_t>(((v & 255) << 16) | (((v / 5) & 255) << 8));
        }
}
