// The heat grid of the two fire programs, kept by the tests beside the real
// program: fed with the same unseeded rand() draws in the same order, it must
// give the same picture after every step.
#ifndef PROGRAM_TEST_HEAT_MODEL_HPP
#define PROGRAM_TEST_HEAT_MODEL_HPP

#include <cstdlib>

#include "replay_run.hpp"

namespace program_test {

struct heat_model {
    int t[130][100] = {};

    // A fresh process's sequence: glibc's unseeded rand() is srand(1).
    heat_model() { std::srand(1); }

    // fire: two hot cells somewhere along the bottom row.
    void seed() {
        int k = std::rand() % 129;
        t[k + 1][99] = 255;
        t[k][99] = 255;
    }

    // mousefire: a block from (fx, fy) to the right, random heat above it.
    void feed(int fx, int fy) {
        if (fy > 0) {
            t[fx][fy - 1] = std::rand() % 127 + 128;
            if (fx <= 128) t[fx + 1][fy - 1] = std::rand() % 255;
            if (fx <= 127) t[fx + 2][fy - 1] = std::rand() % 255;
        }
        for (int x = fx; x <= fx + 2 && x < 130; ++x) t[x][fy] = 255;
    }

    void rise_and_cool() {
        for (int x = 1; x <= 128; ++x)
            for (int y = 1; y <= 98; ++y)
                t[x][y] = (t[x][y] + 2 * t[x][y + 1] + t[x - 1][y] + t[x + 1][y]) / 5;
        for (auto& column : t)
            for (int& v : column)
                if (v != 0) --v;
    }

    picture draw() const {
        picture p(130, 100);
        for (int x = 0; x < 130; ++x)
            for (int y = 0; y < 100; ++y) p.at(x, y) = rgb(t[x][y], t[x][y] / 5, 0);
        return p;
    }
};

}  // namespace program_test

#endif
