// fresh_start.cpp for the memory backend: before each test the screen, the
// input and the system's side (clock, timer, frames) are as a program finds
// them when it starts, whatever order the tests run in.
#include "backend_memory.hpp"
#include "support.hpp"

namespace {

void start_afresh() {
    using namespace skorn;
    gin.timer(0);
    EXPECT_FALSE(gout.open(0, 0));  // refused: no window, the pen at (0, 0)
    EXPECT_TRUE(gout.zoom(1));
    gout.set_color(255, 255, 255);
    gout.transparent(false);
    gin.key_repeat(false);
    for (event ev; gin.poll(ev);) {
    }  // and what the reader read ahead
    gout.set_text_scale(1);
    backend::memory::reset();
    // The pointer at (0, 0), then nothing held (the window lost the keyboard).
    backend::input in;
    in.kind = backend::input::motion;
    backend::memory::push(in);
    in.kind = backend::input::focus_lost;
    backend::memory::push(in);
    backend::discard_waiting();
}

struct afresh : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { start_afresh(); }
};

const bool installed = (::testing::UnitTest::GetInstance()->listeners().Append(new afresh), true);

}  // namespace
