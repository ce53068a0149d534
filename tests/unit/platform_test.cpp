// The platform layer's wake-up and sleep, on both of its forms: the eventfd
// and the pipe that stands in where there is none (which Linux never needs,
// so only this runs it). A wake-up must end the sleep it was given for, be
// taken back whole, and leave the next one working.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform.hpp"

using namespace skorn;

namespace {

// Long enough never to run out on a loaded machine: a sleep that ends by its
// time is the fault looked for, not a slow one.
constexpr int never_ms = 10000;

class Wake : public ::testing::TestWithParam<platform::wake_kind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::make_wake(GetParam()));
        platform::take_wakes();
    }
};

TEST_P(Wake, EndsTheSleepAndIsTakenBackWhole) {
    EXPECT_FALSE(platform::sleep(-1, 0).anything);
    for (int round = 0; round < 3; ++round) {  // a wake-up taken back leaves the next one working
        platform::wake();
        platform::wake();  // spared: one is pending
        EXPECT_TRUE(platform::wake_pending());
        const platform::slept s = platform::sleep(-1, never_ms);
        EXPECT_TRUE(s.anything && s.woken) << "round " << round;
        platform::take_wakes();
        EXPECT_FALSE(platform::wake_pending());
        EXPECT_FALSE(platform::sleep(-1, 0).anything) << "round " << round << ": a wake-up was left behind";
    }
}

TEST_P(Wake, FromAnotherThreadEndsASleepBegunBeforeIt) {
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::wake();
    });
    const platform::slept s = platform::sleep(-1, never_ms);
    waker.join();
    EXPECT_TRUE(s.anything && s.woken);
}

TEST_P(Wake, TheConnectionEndsTheSleepWithoutBeingAWake) {
    int connection[2];
    ASSERT_EQ(pipe(connection), 0);
    ASSERT_EQ(write(connection[1], "x", 1), 1);
    const platform::slept s = platform::sleep(connection[0], never_ms);
    EXPECT_TRUE(s.anything);
    EXPECT_FALSE(s.woken);
    close(connection[0]);
    close(connection[1]);
}

INSTANTIATE_TEST_SUITE_P(Forms, Wake, ::testing::Values(platform::wake_kind::best, platform::wake_kind::pipe),
                         [](const ::testing::TestParamInfo<platform::wake_kind>& info) {
                             return info.param == platform::wake_kind::best ? "eventfd" : "pipe";
                         });

}  // namespace
