// All three programs: an Escape press or the window's close ends the program
// with status 0 and no further frame; an Escape release ends nothing.
#include <gtest/gtest.h>

#include "replay_run.hpp"

using namespace demos_test;

namespace {

// Each test loops over these, and SCOPED_TRACE adds the program's path to a failure's message.
const char* const programs[] = {DEMOS_FIRE, DEMOS_MOUSEFIRE, DEMOS_FOUNTAIN};

TEST(Ending, EscapePressEndsAtOnce) {
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        // No pictures are needed: the frame counts come from the log, even with "none" saved.
        const run_result run = replay(program, "tick 2\nkey escape\ntick 3", "none");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.log_line("finished before the script; next unplayed line 3"), "");
        ASSERT_EQ(run.frames_after_line.size(), 3u);
        EXPECT_EQ(run.frames_after_line[2], 0);
    }
}

TEST(Ending, CloseEndsAtOnce) {
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const run_result run = replay(program, "tick 2\nclose\ntick 3", "none");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.log_line("finished before the script; next unplayed line 3"), "");
        ASSERT_EQ(run.frames_after_line.size(), 3u);
        EXPECT_EQ(run.frames_after_line[2], 0);
    }
}

TEST(Ending, EscapeReleaseGoesOn) {
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const run_result run = replay(program, "tick 2\nrelease escape\ntick 3", "none");
        EXPECT_EQ(run.status, 0);
        // The program outlives the script here, so its status 0 comes from the close delivered
        // after the last line.
        EXPECT_NE(run.log_line("script played to the end, close delivered"), "");
        ASSERT_EQ(run.frames_after_line.size(), 4u);
        EXPECT_EQ(run.frames_after_line[2], 0);
        // The release itself draws nothing, and "tick 3" then gives its three frames.
        EXPECT_EQ(run.frames_after_line[3], 3);
    }
}

}  // namespace
