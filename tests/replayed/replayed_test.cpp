// Small programs on the library run through replay: the clock over weeks
// (replay's clock gets there at once), and keys SDL has no symbol for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "replay_run.hpp"

using namespace program_test;

namespace {

std::string output_of(const run_result& r) {
    std::ifstream f(r.dir + "/output");
    std::stringstream all;
    all << f.rdbuf();
    return all.str();
}

// Past 2^31 ms (24.8 days) gin.time() goes on, never negative, and a tick's
// int time starts again from 0.
TEST(Replayed, TheClockGoesOnPastTwoToThe31Milliseconds) {
    // 2^31 = 2147483648: 24 days of waits (replay's longest is a day) and
    // some, the timer starts 18 ms before it, its ticks come 8 ms before and
    // 2 and 12 ms after.
    std::string script;
    for (int day = 0; day < 24; ++day) script += "wait 86400000; ";
    script += "wait " + std::to_string(2147483630LL - 24LL * 86400000) + "; key t; tick 3; key escape";
    const run_result r = replay(CLOCK_READER, script, "none");
    ASSERT_EQ(r.status, 0) << output_of(r);
    EXPECT_EQ(output_of(r),
              "start 0\n"
              "tick 2147483640 2147483640\n"
              "tick 2 2147483650\n"
              "tick 12 2147483660\n");
}

// Replay's clock fires each tick on the millisecond it is due, the same every
// run: fps(60) on 16.67 ms rounded, within a wait too, then a 16 ms timer
// from the clock where it was asked for.
TEST(Replayed, TicksComeAtTheirDueTimes) {
    const char* script = "key f; tick 4; wait 50; key s; tick 2; key escape";
    const std::string want = "start 0\n"
                             "tick 17 17\ntick 33 33\ntick 50 50\ntick 67 67\n"
                             "tick 83 83\ntick 100 100\ntick 117 117\n"
                             "tick 133 133\ntick 149 149\n";
    for (int run = 0; run < 2; ++run) {
        const run_result r = replay(CLOCK_READER, script, "none");
        ASSERT_EQ(r.status, 0) << output_of(r);
        EXPECT_EQ(output_of(r), want) << "run " << run;
    }
}

// ő and ű have no SDL symbol (0) and their releases no character: each is
// still a key of its own, let go by its own release only.
TEST(Replayed, KeysWithoutASymbolAreHeldApart) {
    const run_result r =
        replay(HELD_READER, "press ő; press ű; tick; release ű; tick; press ű; release ő; tick; release ű; tick; key escape",
               "none");
    ASSERT_EQ(r.status, 0) << output_of(r);
    EXPECT_EQ(output_of(r), "held 245 251\nheld 245\nheld 251\nheld\n");
}

// A held key repeats on the script's clock: Backspace held 1500 ms is its
// press and 31 repeats (at 500, 533 ... 1490 ms), however the wait is cut
// up and whatever ticks; typed letters come as UTF-8.
TEST(Replayed, AHeldKeyRepeatsTheSameWayEveryRun) {
    std::string held;
    for (int i = 0; i < 32; ++i) held += "8 []\n";
    const char* scripts[] = {
        "press backspace; wait 1500; release backspace; type ő,Ž; key escape",
        "press backspace; wait 100; wait 1000; wait 400; release backspace; type ő,Ž; key escape",
    };
    for (const char* script : scripts) {
        const run_result r = replay(TYPING_READER, script, "none");
        ASSERT_EQ(r.status, 0) << output_of(r);
        EXPECT_EQ(output_of(r), held + "245 [ő]\n44 [,]\n142 [Ž]\n") << script;
    }
}

}  // namespace
