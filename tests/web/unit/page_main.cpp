// The unit tables' main in a page: the page calls main with no arguments, so
// the run's flags are set here. Before each test the screen, the input and
// the timer are as a program finds them when it starts, whatever order the
// tests run in.
#include "backend.hpp"
#include "support.hpp"

extern "C" int skorn_web_arrived(int kind, int sym, int unicode, int scancode, int x, int y, int button,
                                 int pressed);

namespace {

void start_afresh() {
    using namespace skorn;
    gin.timer(0);
    EXPECT_FALSE(gout.open(0, 0));  // refused: no window, the pen at (0, 0)
    EXPECT_TRUE(gout.zoom(1));
    gout.set_color(255, 255, 255);
    gout.transparent(false);
    gout.set_text_scale(1);
    // The pointer at (0, 0), then nothing held (the page lost the keyboard),
    // as the page itself would say it.
    skorn_web_arrived(backend::input::motion, 0, 0, 0, 0, 0, 0, 0);
    skorn_web_arrived(backend::input::focus_lost, 0, 0, 0, 0, 0, 0, 0);
    backend::discard_waiting();
}

struct afresh : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { start_afresh(); }
};

}  // namespace

int main() {
    // Shuffled, as the desktop runs the tables (the seed is in the output).
    char name[] = "unit_tables", shuffle[] = "--gtest_shuffle";
    char* argv[] = {name, shuffle, nullptr};
    int argc = 2;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new afresh);
    return RUN_ALL_TESTS();
}
