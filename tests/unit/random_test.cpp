// The library's random numbers: the same for a seed on every system (this
// table runs on the desktop, the memory backend, in a page and on Windows),
// every value of a range as likely, any two ints a range.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "graphics.hpp"

using namespace skorn;

namespace {

// Drawn while globals are built, before any test can seed: a program's
// first number, unseeded.
const int first_unseeded = random_int(1, 6);

std::vector<int> draws(unsigned seed, int lo, int hi, int n = 8) {
    random_seed(seed);
    std::vector<int> got;
    for (int i = 0; i < n; ++i) got.push_back(random_int(lo, hi));
    return got;
}

// PCG32's numbers, as its reference code gives them, made ranges by
// drawing again below the threshold (random.cpp).
TEST(Random, ASeedGivesTheSameNumbersEverywhere) {
    const struct {
        unsigned seed;
        int lo, hi;
        std::vector<int> want;
    } cases[] = {
        {1, 1, 6, {4, 3, 1, 2, 1, 3, 4, 5}},
        {42, 0, 99, {26, 9, 35, 55, 57, 46, 0, 71}},
        {2027, -5, 5, {1, -1, 0, 0, 0, 4, 0, -3}},
        {7, INT_MIN, INT_MAX,
         {-874018601, 2053818844, -386952726, 1663713064, -1518286756, 205922331, -932215292, -216959836}},
        {0, 10, 1, {3, 4, 5, 9, 4, 10, 2, 8}},  // either order
        {4294967295u, 0, INT_MAX,
         {1690806306, 1175666736, 601713809, 1455133790, 511516812, 2122941246, 226767192, 249578321}},
        {12345, -1000000, -999990, {-999994, -999999, -999999, -999997, -999991, -999999, -999992, -999991}},
    };
    for (const auto& c : cases) EXPECT_EQ(draws(c.seed, c.lo, c.hi), c.want) << "seed " << c.seed;
}

TEST(Random, AnUnseededProgramStartsAsFromOne) {
    EXPECT_EQ(first_unseeded, draws(1, 1, 6, 1)[0]);
}

TEST(Random, ARangeOfOneAndTheWholeIntRange) {
    EXPECT_EQ(draws(5, 3, 3), std::vector<int>(8, 3));
    EXPECT_EQ(draws(5, INT_MIN, INT_MIN), std::vector<int>(8, INT_MIN));
    EXPECT_EQ(draws(5, INT_MAX, INT_MAX), std::vector<int>(8, INT_MAX));
    for (int v : draws(9, INT_MAX - 1, INT_MAX, 64)) EXPECT_TRUE(v == INT_MAX - 1 || v == INT_MAX) << v;
    for (int v : draws(9, INT_MIN, INT_MIN + 1, 64)) EXPECT_TRUE(v == INT_MIN || v == INT_MIN + 1) << v;
}

// A span of 3 * 2^30 takes a 32-bit number's remainder unevenly: the lowest
// third would come half the time. Drawn again below the threshold, it comes
// a third of the time; and each face of a die a sixth.
TEST(Random, EveryValueOfARangeIsAsLikely) {
    random_seed(2027);
    const int n = 60000;
    int low = 0;
    for (int i = 0; i < n; ++i) low += random_int(INT_MIN, (1 << 30) - 1) < -(1 << 30);
    EXPECT_NEAR(low, n / 3, 600);
    int faces[7] = {};
    for (int i = 0; i < n; ++i) ++faces[random_int(1, 6)];
    for (int f = 1; f <= 6; ++f) EXPECT_NEAR(faces[f], n / 6, 400) << f;
}

}  // namespace
