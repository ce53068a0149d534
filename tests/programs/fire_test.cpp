// fire: every event the library reports is one step of the fire, the first
// step comes before any event, and the frames match the heat grid pixel for
// pixel.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "heat_model.hpp"
#include "replay_run.hpp"

using namespace program_test;

namespace {

struct script_line {
    const char* line;
    int steps;  // events the library reports for it, each one step
};

TEST(Fire, EveryReportedEventIsOneStep) {
    const script_line lines[] = {
        {"tick 3", 3},
        {"move 10 10", 1},
        {"down left 20 30", 1},
        {"up left", 1},
        {"wheel down 5 5", 2},      // a notch is a press and a release
        {"key a", 1},               // a letter's release is not reported
        {"key space", 1},
        {"key up", 2},              // special keys report their release
        {"key f5", 2},
        {"press lshift", 1},
        {"release lshift", 1},
        {"release b", 0},
        {"release escape", 0},      // not reported, and does not end the program
        {"tick 2", 2},
    };
    std::string script;
    for (const auto& l : lines) script += std::string(l.line) + "\n";

    const run_result run = replay(PROGRAM_FIRE, script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.frames_after_line.size(), std::size(lines) + 1);
    EXPECT_EQ(run.frames_after_line[0], 1) << "the first step comes before any event";
    for (std::size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(run.frames_after_line[i + 1], lines[i].steps) << lines[i].line;

    heat_model model;
    const auto model_step = [&](std::size_t, int) {
        model.seed();
        model.rise_and_cool();
        return model.draw();
    };
    EXPECT_TRUE(frames_match(run, model_step));
}

// Checked on the pictures alone, without the model: what the heat grid's
// rules promise whatever the random draws.
TEST(Fire, ColoursAndBordersKeepTheirPromises) {
    const run_result run = replay(PROGRAM_FIRE, "tick 300");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.frames(), 301);
    for (int n = 1; n <= run.frames(); ++n) {
        const picture p = run.frame(n);
        ASSERT_EQ(p.w, 130);
        ASSERT_EQ(p.h, 100);
        int fresh = 0, first_fresh = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 130; ++x) {
                const std::uint32_t c = p.at(x, y);
                const int v = red(c);
                ASSERT_EQ(c, rgb(v, v / 5, 0)) << "frame " << n << " at " << x << ", " << y;
                ASSERT_LE(v, 254) << "frame " << n << " at " << x << ", " << y;
                const bool border = y == 0 || ((x == 0 || x == 129) && y < 99);
                ASSERT_TRUE(!border || v == 0) << "frame " << n << " at " << x << ", " << y;
                // Only this step's seed is drawn at 254 on the bottom row.
                if (y == 99 && v == 254 && fresh++ == 0) first_fresh = x;
            }
        ASSERT_EQ(fresh, 2) << "frame " << n << ": one seed of two cells per step";
        EXPECT_EQ(red(p.at(first_fresh + 1, 99)), 254) << "frame " << n << ": seed cells adjacent";
    }
}

}  // namespace
