// All five programs: an Escape press or the window's close ends the program
// with status 0 and no further frame, whether it comes first or after frames;
// an Escape release ends nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "replay_run.hpp"

using namespace program_test;

namespace {

struct program {
    const char* name;
    const char* path;
};

struct end_case {
    const char* name;
    const char* script;
    const char* log;       // what replay says of the end
    std::size_t lines;     // script lines that ran (and the count before the first)
    std::vector<std::pair<std::size_t, int>> frames_after;  // {line, frames presented after it}
};

const program programs[] = {{"fire", PROGRAM_FIRE},
                            {"mousefire", PROGRAM_MOUSEFIRE},
                            {"fountain", PROGRAM_FOUNTAIN},
                            {"snowflakes", PROGRAM_SNOWFLAKES},
                            {"particles", PROGRAM_PARTICLES}};

const end_case ends[] = {
    {"EscapeBeforeAnyEvent", "key escape\ntick 3", "finished before the script; next unplayed line 2", 2, {{1, 0}}},
    {"EscapePressEndsAtOnce", "tick 2\nkey escape\ntick 3", "finished before the script; next unplayed line 3", 3,
     {{2, 0}}},
    {"CloseEndsAtOnce", "tick 2\nclose\ntick 3", "finished before the script; next unplayed line 3", 3, {{2, 0}}},
    {"CloseBeforeAnyEvent", "close\ntick 3", "finished before the script; next unplayed line 2", 2, {{1, 0}}},
    {"EscapeReleaseGoesOn", "tick 2\nrelease escape\ntick 3", "script played to the end, close delivered", 4,
     {{2, 0}, {3, 3}}},
};

class Ending : public ::testing::TestWithParam<std::tuple<program, end_case>> {};

TEST_P(Ending, StatusZeroAndNoFurtherFrame) {
    const program& p = std::get<0>(GetParam());
    const end_case& c = std::get<1>(GetParam());
    const run_result run = replay(p.path, c.script, "none");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.log_line(c.log), "");
    ASSERT_EQ(run.frames_after_line.size(), c.lines);
    for (const auto& [line, frames] : c.frames_after)
        EXPECT_EQ(run.frames_after_line[line], frames) << "after line " << line;
}

INSTANTIATE_TEST_SUITE_P(Programs, Ending, ::testing::Combine(::testing::ValuesIn(programs), ::testing::ValuesIn(ends)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
