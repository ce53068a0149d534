// The screen before its window is opened, and the window's close. Each runs
// in this process of its own, in this order: gin can be closed only once.
#include "events.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

TEST(Lifecycle, BeforeOpenTheScreenIsACanvasWithoutPixels) {
    EXPECT_EQ(probe::colour(gout), 0xFFFFFF);
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(0, 0));
    canvas c(4, 4);
    gout << move_to(0, 0) << dot << line(5, 5) << box(0, 0) << text("hi") << stamp(c, 0, 0) << refresh;
    c << stamp(gout, 0, 0);
    EXPECT_FALSE(gout.save(::testing::TempDir() + "unopened.bmp"));
    EXPECT_TRUE(same_picture(c, picture(4, 4)));
}

TEST(Lifecycle, AWindowDrawsWhiteUntilAColourIsSet) {
    open_window(8, 8);
    gout << color(0, 0, 0) << move_to(0, 0) << box(7, 7);
    gout << color(255, 255, 255) << move_to(2, 2) << dot;
    EXPECT_EQ(read(gout).at(2, 2), 0xFFFFFFu);
}

// Closing the window ends the stream: the read that sees it returns a record
// of zeros, with nothing left over from a key that was not reported, and
// every later read returns at once.
TEST(Lifecycle, ClosingTheWindowEndsTheStream) {
    drain();
    EXPECT_TRUE(gin);
    push(key_event(SDL_KEYDOWN, SDLK_w, 'w'));
    push(button_event(SDL_MOUSEBUTTONDOWN, 1, 3, 4));
    skorn::backend::events_waiting();  // taken in, not read
    EXPECT_TRUE(gin.held('w'));
    EXPECT_TRUE(gin.mouse_held(btn_left));
    drain();  // let go of the events: the key and the button stay held
    EXPECT_TRUE(gin.held('w'));
    push(key_event(SDL_KEYDOWN, SDLK_PAUSE, 0));  // not reported, but it writes ev_key first
    push(plain_event(SDL_QUIT));
    event ev{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin >> ev);
    EXPECT_EQ(ev, (event{0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(gin);
    // Nothing is held once the window has closed.
    EXPECT_FALSE(gin.held('w'));
    EXPECT_FALSE(gin.mouse_held(btn_left));

    push(key_event(SDL_KEYDOWN, SDLK_a, 'a'));
    ev = event{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin >> ev);
    EXPECT_EQ(ev, (event{0, 0, 0, 0, 0, 0}));
    SDL_Event left;
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 1);  // not even waited for
}

// After the close, poll is false at once with a record of zeros, and keys
// pressed after it are not held.
TEST(Lifecycle, AfterTheClosePollIsFalseAndNothingIsHeld) {
    ASSERT_FALSE(gin);
    push(key_event(SDL_KEYDOWN, SDLK_LEFT, 0));
    push(button_event(SDL_MOUSEBUTTONDOWN, 3, 3, 4));
    skorn::backend::events_waiting();
    event ev{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin.poll(ev));
    EXPECT_EQ(ev, (event{0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(gin.held(key_left));
    EXPECT_FALSE(gin.mouse_held(btn_right));
    EXPECT_FALSE(gin);
}

}  // namespace
