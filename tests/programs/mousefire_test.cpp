// mousefire: the fire steps on timer ticks only, fed at a point that mouse
// events move, with the block cut at the right edge and at row 0.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "heat_model.hpp"
#include "replay_run.hpp"

using namespace program_test;

namespace {

struct script_line {
    const char* line;
    int events;  // events the library reports for it, each presented once
    bool ticks;  // timer ticks (steps) rather than other events
    int x, y;    // the position mouse events report; x = 0 for none
};

TEST(Mousefire, StepsOnTicksAtThePointerFedBlock) {
    const script_line lines[] = {
        {"tick 3", 3, true, 0, 0},           // fed at (1, 98) before the mouse comes
        {"move 0 40", 1, false, 0, 40},      // x = 0 cannot be told from no position
        {"tick 2", 2, true, 0, 0},
        {"move 60 50", 1, false, 60, 50},
        {"key a", 1, false, 0, 0},
        {"key up", 2, false, 0, 0},
        {"wheel up", 2, false, 60, 50},
        {"tick 2", 2, true, 0, 0},
        {"down right 129 99", 1, false, 129, 99},  // a button moves the point too
        {"tick 2", 2, true, 0, 0},
        {"up right 128 10", 1, false, 128, 10},
        {"tick 2", 2, true, 0, 0},
        {"move 70 0", 1, false, 70, 0},      // row 0 has no row above
        {"tick 2", 2, true, 0, 0},
        {"move 127 1", 1, false, 127, 1},
        {"tick 2", 2, true, 0, 0},
        {"release escape", 0, false, 0, 0},
        {"tick", 1, true, 0, 0},
    };
    std::string script;
    for (const auto& l : lines) script += std::string(l.line) + "\n";

    const run_result run = replay(PROGRAM_MOUSEFIRE, script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.frames_after_line.size(), std::size(lines) + 1);
    EXPECT_EQ(run.frames_after_line[0], 1);
    for (std::size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(run.frames_after_line[i + 1], lines[i].events) << lines[i].line;

    // The first frame is black; then each event is one frame.
    heat_model model;
    int fx = 1, fy = 98;
    const auto model_after = [&](std::size_t line, int) {
        if (line == 0) return picture(130, 100);
        const script_line& l = lines[line - 1];
        if (l.ticks) {
            model.feed(fx, fy);
            model.rise_and_cool();
        } else if (l.x != 0) {
            fx = l.x;
            fy = l.y;
        }
        return model.draw();
    };
    EXPECT_TRUE(frames_match(run, model_after));
}

// Row 0 is neither smoothed nor read by any other cell, so a feed there shows
// exactly the cells it wrote; no random heat is drawn for it.
TEST(Mousefire, BlockAtRowZeroIsCutAtTheRightEdge) {
    const struct {
        const char* script;
        std::vector<int> columns;
    } cases[] = {
        {"move 60 0\ntick", {60, 61, 62}},
        {"move 60 0\nmove 0 0\ntick", {60, 61, 62}},
        {"move 128 0\ntick", {128, 129}},
        {"move 129 0\ntick", {129}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const run_result run = replay(PROGRAM_MOUSEFIRE, c.script, "last");
        ASSERT_EQ(run.status, 0);
        picture want(130, 100);
        for (int x : c.columns) want.at(x, 0) = rgb(254, 50, 0);
        EXPECT_EQ(difference(want, run.frame(run.frames())), "");
    }
}

}  // namespace
