// When the timer's ticks are due (tick_schedule.hpp), without SDL or a
// browser: the period kept exactly on average, each tick on its nearest
// millisecond, and a program that stopped reading passed over cheaply.
#include <gtest/gtest.h>

#include <vector>

#include "tick_schedule.hpp"

using namespace skorn::backend;

namespace {

// Every due time up to `until`, each one taken.
std::vector<long long> due_by(tick_schedule& s, long long until) {
    std::vector<long long> got;
    s.take_due(until, [&](long long due) {
        got.push_back(due);
        return true;
    });
    return got;
}

struct period_case {
    const char* name;
    long long start;
    tick_period period;
    long long until;
    std::vector<long long> due;
};

// gin.timer(ms) is {ms, 1}, gin.fps(n) {1000, n}.
TEST(TickSchedule, TicksFallOnTheNearestMillisecondOfTheirTime) {
    const period_case cases[] = {
        {"timer(16) gives 62.5 a second, not 50", 0, {16, 1}, 100, {16, 32, 48, 64, 80, 96}},
        {"from when it started", 1005, {16, 1}, 1050, {1021, 1037}},
        {"fps(60): 16.67 ms rounded, never drifting", 0, {1000, 60}, 120, {17, 33, 50, 67, 83, 100, 117}},
        {"halves go up", 0, {1000, 80}, 64, {13, 25, 38, 50, 63}},
        {"fps(7)", 0, {1000, 7}, 600, {143, 286, 429, 571}},
        {"fps(1000): every millisecond", 40, {1000, 1000}, 44, {41, 42, 43, 44}},
        {"the longest timer", 0, {2147483647, 1}, 2147483647, {2147483647}},
        {"nothing due yet", 0, {16, 1}, 15, {}},
    };
    for (const auto& c : cases) {
        tick_schedule s;
        s.start(c.start, c.period);
        EXPECT_EQ(due_by(s, c.until), c.due) << c.name;
    }
}

// Over whole seconds the count is exact, and the last tick of a second is on
// its millisecond: no rounding of a period gathers.
TEST(TickSchedule, ASecondHoldsExactlyTheTicksAsked) {
    const struct {
        tick_period period;
        long long seconds, ticks;
    } cases[] = {{{1000, 60}, 10, 600}, {{16, 1}, 2, 125}, {{1000, 30}, 1, 30}, {{1000, 144}, 3, 432}, {{7, 1}, 7, 1000}};
    for (const auto& c : cases) {
        tick_schedule s;
        s.start(0, c.period);
        const auto due = due_by(s, c.seconds * 1000);
        ASSERT_EQ(static_cast<long long>(due.size()), c.ticks) << c.period.num << "/" << c.period.den;
        if (c.period.num == 1000) {
            EXPECT_EQ(due.back(), c.seconds * 1000);
        }
        EXPECT_GT(s.next(), c.seconds * 1000);
    }
}

// A refused tick (the queue's cap) passes over every tick due by then in
// one step, however long the program stopped reading; the next is the first
// due after, on the same beat as if none had been passed over.
TEST(TickSchedule, ARefusedTickPassesOverTheRestDueByThen) {
    const struct {
        tick_period period;
        long long now, next;
    } cases[] = {{{16, 1}, 1000, 1008}, {{16, 1}, 1008, 1024}, {{1000, 60}, 1000, 1017},
                 {{1000, 60}, 999, 1000}, {{1, 1}, 1000000000000LL, 1000000000001LL}};
    for (const auto& c : cases) {
        tick_schedule s;
        s.start(0, c.period);
        int given = 0;
        s.take_due(c.now, [&](long long) { return ++given <= 3; });
        EXPECT_EQ(given, 4);
        EXPECT_EQ(s.next(), c.next) << c.period.num << "/" << c.period.den << " at " << c.now;
        EXPECT_EQ(due_by(s, c.next), std::vector<long long>{c.next});
    }
}

TEST(TickSchedule, StoppedOrStartedAgain) {
    tick_schedule s;
    EXPECT_FALSE(s.running());
    EXPECT_TRUE(due_by(s, 1000).empty());
    s.start(0, {10, 1});
    EXPECT_EQ(due_by(s, 25), (std::vector<long long>{10, 20}));
    s.start(25, {1000, 50});  // a new period counts from its own start
    EXPECT_EQ(due_by(s, 65), (std::vector<long long>{45, 65}));
    s.stop();
    EXPECT_FALSE(s.running());
    EXPECT_TRUE(due_by(s, 1000).empty());
    s.start(0, {0, 1});  // no period: nothing runs
    EXPECT_FALSE(s.running());
}

// Past longest_run the count starts again from the last tick given, so
// every sum stays inside 64 bits; the beat goes on.
TEST(TickSchedule, AVeryLongRunKeepsTheBeat) {
    tick_schedule s;
    s.start(0, {16, 1});
    const long long far = tick_schedule::longest_run / 16 * 16;
    s.take_due(far - 1, [](long long) { return false; });
    EXPECT_EQ(s.next(), far);
    EXPECT_EQ(due_by(s, far + 32), (std::vector<long long>{far, far + 16, far + 32}));
}

}  // namespace
