// random.cpp - the library's random numbers: one generator of its own, so
// that a seed gives the same numbers on every system and standard library
// (std::rand and the std:: distributions differ between them).
//
// The generator is PCG32 (XSH RR): a 64-bit state stepped as
// state * 6364136223846793005 + 1442695040888963407, each number the high
// bits of the old state xor-shifted and rotated. random_seed(s) sets the
// state to 0, steps, adds s, steps; unseeded it is as random_seed(1).
#include <cstdint>

#include "graphics.hpp"

namespace skorn {

namespace {

constexpr std::uint64_t multiplier = 6364136223846793005u;
constexpr std::uint64_t increment = 1442695040888963407u;

constexpr std::uint64_t step(std::uint64_t s) { return s * multiplier + increment; }
constexpr std::uint64_t seeded(unsigned seed) { return step(step(0) + seed); }

// Set before any global is built, so a global may draw numbers.
std::uint64_t state = seeded(1);

std::uint32_t next() {
    const std::uint64_t old = state;
    state = step(old);
    const auto shifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rot = static_cast<unsigned>(old >> 59);
    return (shifted >> rot) | (shifted << ((32 - rot) & 31));
}

}  // namespace

void random_seed(unsigned seed) { state = seeded(seed); }

// Numbers below the threshold are drawn again: what is left is a whole
// number of spans, so every value of the range is as likely (no modulo bias).
int random_int(int lo, int hi) {
    if (lo > hi) {
        const int t = lo;
        lo = hi;
        hi = t;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;  // 1 to 2^32
    std::uint32_t x = next();
    if (span <= UINT32_MAX) {
        const auto s = static_cast<std::uint32_t>(span);
        const std::uint32_t threshold = (0u - s) % s;
        while (x < threshold) x = next();
        x %= s;
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + x);
}

}  // namespace skorn
