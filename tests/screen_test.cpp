// The window: opening and reopening it, where the pen starts, full screen,
// and copies of the screen.
#include "support.hpp"

using namespace skorn;
using skorn_test::picture;
using skorn_test::same_picture;

namespace {

// A window size to ask for and where the pen must stand right after opening. The middle is half of
// each side rounded down, so 801 x 601 gives (400, 300) and 1 x 1 gives (0, 0), its only pixel.
struct open_case {
    unsigned w, h;
    int pen_x, pen_y;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its size instead
// of dumping its bytes.
void PrintTo(const open_case& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class ScreenOpen : public ::testing::TestWithParam<open_case> {};

TEST_P(ScreenOpen, OpensAWindowOfThatSizeWithThePenInTheMiddle) {
    const open_case& o = GetParam();
    ASSERT_TRUE(gout.open(o.w, o.h, false));
    SDL_Surface* s = SDL_GetVideoSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, static_cast<int>(o.w));
    EXPECT_EQ(s->h, static_cast<int>(o.h));
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    EXPECT_EQ(s->flags & SDL_FULLSCREEN, 0u);
    // Compared as a pair, so a failure shows both coordinates at once.
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(o.pen_x, o.pen_y));
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenOpen,
                         ::testing::Values(open_case{400, 400, 200, 200}, open_case{801, 601, 400, 300},
                                           open_case{130, 100, 65, 50}, open_case{1, 1, 0, 0}));

TEST(Screen, FullScreenIsAskedFor) {
    ASSERT_TRUE(gout.open(800, 600, true));
    EXPECT_NE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN, 0u);
}

TEST(Screen, TheThirdArgumentDefaultsToAWindow) {
    ASSERT_TRUE(gout.open(130, 100));
    EXPECT_EQ(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN, 0u);
}

TEST(Screen, ReopeningKeepsTheColourAndMovesThePenToTheNewMiddle) {
    skorn_test::open_window(40, 30);
    gout << color(0, 0, 200);
    skorn_test::open_window(60, 20);
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(30, 10));
    // Column 59 exists only in the second window, so the dot also proves that drawing is clipped
    // to the new size, not to the old 40 columns. Its colour, 200 = 0xC8, was set before the
    // reopening.
    gout << move_to(59, 19) << dot;
    EXPECT_EQ(skorn_test::read(gout).at(59, 19), 0x0000C8u);
}

// Every opening is black, whatever the window showed before and whatever size
// it had: SDL 1.2 over SDL 2 hands out a new size's pixels uncleared.
TEST(Screen, EveryOpeningIsBlack) {
    // The order matters: a smaller window after a larger one, the same size again, then one larger
    // than all before.
    for (const auto& size : {std::make_pair(50, 40), std::make_pair(20, 10), std::make_pair(20, 10),
                             std::make_pair(70, 45)}) {
        skorn_test::open_window(size.first, size.second);
        EXPECT_TRUE(same_picture(gout, picture(size.first, size.second))) << size.first << "x" << size.second;
        // Paints every pixel white, corner to corner, so the next opening has something to clear.
        gout << color(255, 255, 255) << move_to(0, 0) << box(size.first - 1, size.second - 1) << refresh;
    }
}

TEST(Screen, RefreshKeepsTheFrameInTheWindowsPixels) {
    skorn_test::open_window(30, 20);
    gout << color(0, 0, 0) << move_to(0, 0) << box(29, 19) << color(1, 2, 3) << move_to(4, 5) << dot << refresh;
    picture want(30, 20);
    want.at(4, 5) = 0x010203;
    EXPECT_TRUE(same_picture(gout, want));
}

TEST(Screen, RefreshOffScreenChangesNothing) {
    canvas c(5, 5);
    // No colour is set here, so the dot also shows that a new canvas draws in white.
    c << move_to(1, 1) << dot << refresh;
    picture want(5, 5);
    want.at(1, 1) = 0xFFFFFF;
    EXPECT_TRUE(same_picture(c, want));
}

// The window's pixels go when it is reopened; a canvas copied from the screen
// before that must not draw into freed memory.
TEST(Screen, ACopyOfTheScreenStopsDrawingWhenTheWindowIsReopened) {
    skorn_test::open_window(50, 40);
    canvas copy = gout;
    copy << color(255, 255, 255);
    copy << move_to(3, 3) << dot;
    // Until the reopening, the copy draws into the window's own pixels.
    EXPECT_EQ(skorn_test::read(gout).at(3, 3), 0xFFFFFFu);
    skorn_test::open_window(20, 10);
    // Each kind of drawing is tried on the stale copy, and the next line uses it as a source; the
    // new window must stay black throughout.
    copy << move_to(1, 1) << dot << line(40, 40) << box(1, 1) << text("x") << stamp(gout, 0, 0);
    gout << stamp(copy, 0, 0);
    EXPECT_EQ(copy.width(), 0);
    EXPECT_FALSE(copy.save(::testing::TempDir() + "copy.bmp"));
    EXPECT_TRUE(same_picture(gout, picture(20, 10)));
}

TEST(Screen, SizesSdlCannotAddressAreRefused) {
    EXPECT_FALSE(gout.open(0, 10));
    // At 4 bytes a pixel, a row takes 80000 bytes, more than the 16-bit pitch of an SDL 1.2
    // surface can hold (65535).
    EXPECT_FALSE(gout.open(20000, 10));
    EXPECT_EQ(gout.width(), 0);
    gout << move_to(0, 0) << dot << line(3, 3) << refresh;  // harmless without a window
    // A refused size must not prevent a later opening.
    EXPECT_TRUE(gout.open(10, 10));
}

}  // namespace
