// Linked into the test binaries whose tests share one process in any order
// (CTest runs them shuffled too): before each test the screen and the input
// are put back as a program finds them when it starts, so that no test
// inherits a colour, a zoom, a timer or a held key an earlier one left. The
// title is the one thing left as it is (a program cannot unset it); a test
// that reads it sets it first.
#include "events.hpp"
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
    // The pointer at (0, 0), then nothing held (the window lost the
    // keyboard), then nothing waiting; SDL's queue emptied first, so that
    // both find room.
    skorn_test::drain();
    skorn_test::push(skorn_test::motion_event(0, 0));
    SDL_Event lost{};
    lost.active.type = SDL_ACTIVEEVENT;
    lost.active.gain = 0;
    lost.active.state = SDL_APPINPUTFOCUS;
    skorn_test::push(lost);
    backend::events_waiting();  // taken in, so the library sees them
    skorn_test::drain();
}

struct afresh : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { start_afresh(); }
};

const bool installed = (::testing::UnitTest::GetInstance()->listeners().Append(new afresh), true);

}  // namespace
