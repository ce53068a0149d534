// The window: opening and reopening it, where the pen starts, full screen,
// and copies of the screen.
#include "support.hpp"
#include "window_view.hpp"

using namespace skorn;
using skorn_test::picture;
using skorn_test::same_picture;

namespace {

// What SDL makes of the window it opens: its pixel format and its flags.
#ifndef SKORN_TEST_MEMORY
struct open_case {
    unsigned w, h;
    int pen_x, pen_y;
};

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
#endif

TEST(Screen, ReopeningKeepsTheColourAndMovesThePenToTheNewMiddle) {
    skorn_test::open_window(40, 30);
    gout << color(0, 0, 200);
    skorn_test::open_window(60, 20);
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(30, 10));
    gout << move_to(59, 19) << dot;
    EXPECT_EQ(skorn_test::read(gout).at(59, 19), 0x0000C8u);
}

// Every opening is black, whatever the window showed before and whatever size
// it had: SDL 1.2 over SDL 2 hands out a new size's pixels uncleared.
TEST(Screen, EveryOpeningIsBlack) {
    for (const auto& size : {std::make_pair(50, 40), std::make_pair(20, 10), std::make_pair(20, 10),
                             std::make_pair(70, 45)}) {
        skorn_test::open_window(size.first, size.second);
        EXPECT_TRUE(same_picture(gout, picture(size.first, size.second))) << size.first << "x" << size.second;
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
    EXPECT_EQ(skorn_test::read(gout).at(3, 3), 0xFFFFFFu);
    skorn_test::open_window(20, 10);
    copy << move_to(1, 1) << dot << line(40, 40) << box(1, 1) << text("x") << stamp(gout, 0, 0);
    gout << stamp(copy, 0, 0);
    EXPECT_EQ(copy.width(), 0);
    EXPECT_FALSE(copy.save(::testing::TempDir() + "copy.bmp"));
    EXPECT_TRUE(same_picture(gout, picture(20, 10)));
}

TEST(Screen, SizesSdlCannotAddressAreRefused) {
    EXPECT_FALSE(gout.open(0, 10));
    EXPECT_FALSE(gout.open(20000, 10));
    EXPECT_EQ(gout.width(), 0);
    gout << move_to(0, 0) << dot << line(3, 3) << refresh;  // harmless without a window
    EXPECT_TRUE(gout.open(10, 10));
}

}  // namespace

// ---- the screen reached through a plain canvas& ------------------------------------

using skorn_test::probe;

bool is_the_window(const canvas& c) {
    const void* s = probe::record_of(c).native;
    return s != nullptr && s == skorn_test::the_window();
}

// Draws everywhere a canvas allows, reads from it and saves it, so that a
// canvas left on freed pixels shows under the sanitizers (and in a plain
// build, with a large window gone, as a crash).
void scribble(canvas& c) {
    const int w = c.width(), h = c.height();
    c << color(255, 0, 255) << move_to(0, 0) << dot << line(w, h) << move_to(0, h > 0 ? h - 1 : 0) << line(w, 0)
      << move_to(0, 0) << box(w - 1, h - 1) << move_to(0, 20) << text("ab") << stamp(gout, 0, 0);
    gout << stamp(c, 0, 0);
    c.save(::testing::TempDir() + "scribble.bmp");
}

TEST(ScreenThroughACanvas, OpeningItOpensTheWindow) {
    skorn_test::open_window(30, 20);
    canvas& c = gout;
    ASSERT_TRUE(c.open(50, 40));
    skorn_test::hide_cursor();
    ASSERT_NE(skorn_test::the_window(), nullptr);
    const picture shown = skorn_test::window_shows();
    EXPECT_EQ(std::make_pair(shown.w, shown.h), std::make_pair(50, 40));
    EXPECT_TRUE(is_the_window(gout));
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(25, 20));
    c << color(1, 2, 3) << dot << refresh;
    picture want(50, 40);
    want.at(25, 20) = 0x010203;
    EXPECT_TRUE(same_picture(skorn_test::window_shows(), want));
    EXPECT_FALSE(c.open(0, 5));  // refused as gout.open refuses it
    EXPECT_EQ(gout.width(), 0);
}

// Sequences of calls on references to the screen and on copies of it: after
// each, the screen is the window, and every canvas met on the way can still
// be drawn on (the sanitizer build turns a read or write of freed pixels
// into a failure).
struct reference_case {
    const char* name;
    void (*run)(canvas& screen);
};

void PrintTo(const reference_case& c, std::ostream* os) { *os << c.name; }

const reference_case reference_cases[] = {
    {"a_copy_made_before_opening_through_a_reference_then_a_reopen",
     [](canvas& screen) {
         canvas old = gout;
         screen.open(50, 50);
         gout.open(1000, 1000);
         scribble(old);
     }},
    {"copies_of_copies_across_reopens",
     [](canvas& screen) {
         canvas a = gout;
         canvas b = a;
         screen.open(30, 30);
         canvas c = b;
         canvas d = gout;
         gout.open(1000, 1000);
         screen.open(40, 40);
         for (canvas* x : {&a, &b, &c, &d}) scribble(*x);
     }},
    {"assigning_a_canvas_then_reopening",
     [](canvas& screen) {
         canvas sprite(20, 20);
         screen = sprite;
         gout.open(1000, 1000);
         scribble(sprite);
         EXPECT_EQ(sprite.width(), 20);
     }},
    {"assigning_to_itself_and_to_a_copy_of_itself",
     [](canvas& screen) {
         canvas copy = gout;
         canvas& also_screen = screen;
         canvas& also_copy = copy;
         screen = also_screen;
         screen = copy;
         copy = screen;
         copy = also_copy;
         screen.open(60, 60);
         scribble(copy);
     }},
    {"a_copy_assigned_the_screen_then_reopened_through_a_reference",
     [](canvas& screen) {
         canvas c(10, 10);
         c = gout;
         screen.open(1000, 1000);
         scribble(c);
         EXPECT_EQ(c.width(), 0);
     }},
    {"a_refused_open_through_a_reference_then_a_real_one",
     [](canvas& screen) {
         canvas old = gout;
         EXPECT_FALSE(screen.open(70000, 1));
         screen.open(1000, 1000);
         scribble(old);
     }},
};

class ScreenReferences : public ::testing::TestWithParam<reference_case> {};

TEST_P(ScreenReferences, TheScreenStaysTheWindowAndNoPixelsAreUsedAfterTheyGo) {
    skorn_test::open_window(200, 150);
    GetParam().run(gout);
    EXPECT_TRUE(is_the_window(gout));
    EXPECT_EQ(gout.width(), skorn_test::window_shows().w);
    scribble(gout);
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenReferences, ::testing::ValuesIn(reference_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen cannot share another canvas's pixels: assigning a canvas to it
// takes that canvas's colour, switch and pen (when the pen is inside the
// window) and leaves the window as it is.
TEST(ScreenThroughACanvas, AssigningToItKeepsTheWindow) {
    skorn_test::open_window(40, 30);
    canvas sprite(20, 20);
    sprite << color(9, 9, 9) << move_to(0, 0) << box(19, 19) << color(1, 2, 3) << move_to(5, 6);
    sprite.transparent(true);
    const picture sprite_before = skorn_test::read(sprite);

    canvas& t = gout;
    t = sprite;
    EXPECT_TRUE(is_the_window(gout));
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(5, 6));
    EXPECT_EQ(probe::colour(gout), 0x010203);
    EXPECT_TRUE(probe::switch_on(gout));
    gout << box(3, 3) << refresh;
    picture want(40, 30);
    want.fill(5, 6, 8, 9, 0x010203);
    EXPECT_TRUE(same_picture(gout, want));
    EXPECT_TRUE(same_picture(sprite, sprite_before));

    canvas far(100, 100);
    far << move_to(90, 10);
    t = far;  // a pen outside the window is not taken
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(8, 9));

    skorn_test::open_window(60, 50);  // reopening never touches the sprite
    EXPECT_TRUE(same_picture(sprite, sprite_before));
    EXPECT_TRUE(is_the_window(gout));
}
