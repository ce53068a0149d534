// The window's title and its zoom: a zoomed window shows each of the
// program's pixels as a k x k block, while the program draws, reads the
// mouse and saves in its own pixels.
#include <climits>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "bmp_file.hpp"
#include "events.hpp"
#include "support.hpp"
#include "window_view.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

// Every test leaves the zoom as it found it: the rest of the process runs
// at zoom 1.
// Each starts with no window (a refused open closes it, as the library's
// end does).
class Zoom : public ::testing::Test {
protected:
    void SetUp() override { EXPECT_FALSE(gout.open(0, 0)); }
    void TearDown() override {
        EXPECT_FALSE(gout.open(0, 0));
        EXPECT_TRUE(gout.zoom(1));
    }
};

// A picture with a pixel of its own in each corner, a box and a line, so
// that a block out of place or a row off by one shows.
picture draw_sample(canvas& c) {
    const int w = c.width(), h = c.height();
    c << color(10, 20, 30) << move_to(0, 0) << dot << color(40, 50, 60) << move_to(static_cast<unsigned>(w - 1), 0)
      << dot << color(70, 80, 90) << move_to(0, static_cast<unsigned>(h - 1)) << dot << color(255, 255, 255)
      << move_to(static_cast<unsigned>(w - 1), static_cast<unsigned>(h - 1)) << dot << color(200, 0, 0)
      << move_to(1, 1) << box(2, 1) << color(0, 0, 255) << move_to(1, 4) << line(w - 3, 0);
    picture p(w, h);
    p.at(0, 0) = 0x0A141E;
    p.at(w - 1, 0) = 0x28323C;
    p.at(0, h - 1) = 0x46505A;
    p.at(w - 1, h - 1) = 0xFFFFFF;
    p.fill(1, 1, 3, 2, 0xC80000);
    p.fill(1, 4, w - 2, 4, 0x0000FF);
    return p;
}

// What the window shows: each pixel a k x k block.
picture scaled(const picture& p, int k) {
    picture s(p.w * k, p.h * k);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) s.at(x, y) = p.at(x / k, y / k);
    return s;
}

bool is_the_window(const canvas& c) { return static_cast<const void*>(probe::record_of(c).native) == the_window(); }

struct zoom_case {
    int w, h, k;
    bool zoom_first;  // zoom, then open; else open, then zoom
};

void PrintTo(const zoom_case& c, std::ostream* os) {
    *os << c.w << "x" << c.h << " zoom " << c.k << (c.zoom_first ? " before open" : " after open");
}

class ZoomShows : public Zoom, public ::testing::WithParamInterface<zoom_case> {};

TEST_P(ZoomShows, EachPixelAsABlockWhileTheProgramKeepsItsOwnSize) {
    const zoom_case& c = GetParam();
    if (c.zoom_first) {
        ASSERT_TRUE(gout.zoom(c.k));
        open_window(c.w, c.h);
    } else {
        open_window(c.w, c.h);
        ASSERT_TRUE(gout.zoom(c.k));
        hide_cursor();
    }
    EXPECT_EQ(std::make_pair(gout.width(), gout.height()), std::make_pair(c.w, c.h));
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(c.w / 2, c.h / 2));
    const picture want = draw_sample(gout);
    gout << refresh;
    EXPECT_TRUE(same_picture(gout, want));
    EXPECT_TRUE(same_picture(window_shows(), scaled(want, c.k)));
    EXPECT_EQ(is_the_window(gout), c.k == 1);  // zoom 1: the window's own pixels, no copy
}

INSTANTIATE_TEST_SUITE_P(Table, ZoomShows,
                         ::testing::Values(zoom_case{13, 10, 4, true}, zoom_case{13, 10, 4, false},
                                           zoom_case{7, 9, 2, true}, zoom_case{7, 9, 3, false},
                                           zoom_case{6, 6, 1, true}, zoom_case{6, 6, 1, false},
                                           zoom_case{5, 6, 17, false}));

TEST_F(Zoom, DrawingShowsOnlyAtRefresh) {
    ASSERT_TRUE(gout.zoom(2));
    open_window(8, 6);
    gout << refresh << color(255, 255, 255) << move_to(1, 1) << dot;  // the colour other tests left is not white
    EXPECT_TRUE(same_picture(window_shows(), picture(16, 12)));
    gout << refresh;
    picture want(8, 6);
    want.at(1, 1) = 0xFFFFFF;
    EXPECT_TRUE(same_picture(window_shows(), scaled(want, 2)));
}

// Zooming an open window keeps its picture, every pen and every copy of the
// screen, and shows the picture at once; back at zoom 1 the window's pixels
// are the screen's again.
TEST_F(Zoom, AnOpenWindowKeepsItsPictureCopiesAndPensAcrossZooms) {
    open_window(10, 8);
    picture want = draw_sample(gout);
    gout << move_to(7, 6);
    canvas copy = gout;
    for (int k : {3, 2, 1, 4, 1}) {
        ASSERT_TRUE(gout.zoom(k)) << k;
        hide_cursor();
        EXPECT_TRUE(same_picture(window_shows(), scaled(want, k))) << "zoom " << k;
        EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(7, 6));
        copy << color(0, k, 0) << move_to(static_cast<unsigned>(k), 7) << dot;
        want.at(k, 7) = static_cast<std::uint32_t>(k) << 8;
        EXPECT_TRUE(same_picture(gout, want)) << "zoom " << k;
        EXPECT_EQ(is_the_window(gout), k == 1);
    }
}

// What cannot be shown is refused and changes nothing: the zoom, the window,
// the picture, the pen. A window is at most 16383 x 32767.
struct refused_case {
    int w, h;
    int largest;  // the largest zoom that fits
};

class ZoomRefused : public Zoom, public ::testing::WithParamInterface<refused_case> {};

TEST_P(ZoomRefused, ABadZoomChangesNothing) {
    const refused_case& c = GetParam();
    for (int k : {0, -1, -4, INT_MIN, 16384, INT_MAX}) EXPECT_FALSE(gout.zoom(k)) << k;
    open_window(c.w, c.h);  // still zoom 1
    EXPECT_EQ(window_shows().w, c.w);
    ASSERT_TRUE(gout.zoom(2));
    hide_cursor();
    const picture want = draw_sample(gout);
    gout << move_to(3, 2) << refresh;
    for (int k : {0, -1, INT_MIN, c.largest + 1, INT_MAX / c.w + 1, INT_MAX}) {
        EXPECT_FALSE(gout.zoom(k)) << k;
        EXPECT_TRUE(same_picture(window_shows(), scaled(want, 2))) << k;
        EXPECT_TRUE(same_picture(gout, want)) << k;
        EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(3, 2));
    }
    ASSERT_TRUE(gout.zoom(c.largest));
    EXPECT_EQ(window_shows().w, c.w * c.largest);
    EXPECT_TRUE(same_picture(gout, want));
}

INSTANTIATE_TEST_SUITE_P(Table, ZoomRefused,
                         ::testing::Values(refused_case{1000, 6, 16}, refused_case{6, 2000, 16}));

// A zoom asked for before open makes open refuse a window that zoomed would
// be too large, as it refuses one of that size.
TEST_F(Zoom, OpenRefusesAWindowTooLargeOnceZoomed) {
    ASSERT_TRUE(gout.zoom(4));
    EXPECT_FALSE(gout.open(5000, 10));
    EXPECT_EQ(gout.width(), 0);
    gout << move_to(0, 0) << dot << refresh;  // harmless without a window
    open_window(4000, 10);
    EXPECT_EQ(window_shows().w, 16000);
}

// Loading a picture opens a window of its size, so a picture whose window
// would be too large once zoomed is refused, and the window stays as it was.
// Across (8192 x 2 is past the largest window) and down (16384 x 2).
TEST_F(Zoom, LoadRefusesAPictureTooLargeOnceZoomedAndKeepsTheWindow) {
    for (auto [w, h, fits_w, fits_h] : {std::tuple{8192, 1, 8191, 1}, std::tuple{1, 16384, 1, 16383}}) {
        const std::string file = temp_name("zoomed_load.bmp");
        ASSERT_TRUE(canvas(w, h).save(file));
        ASSERT_TRUE(gout.zoom(2));
        open_window(10, 6);
        const picture want = draw_sample(gout);
        gout << move_to(3, 2) << refresh;
        const void* before = the_window();
        EXPECT_FALSE(gout.load(file));
        EXPECT_EQ(the_window(), before);
        EXPECT_EQ(std::make_pair(window_shows().w, window_shows().h), std::make_pair(20, 12));
        EXPECT_TRUE(same_picture(gout, want));
        EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(3, 2));
        gout << refresh;
        EXPECT_TRUE(same_picture(window_shows(), scaled(want, 2)));
        // One pixel less fits.
        ASSERT_TRUE(canvas(fits_w, fits_h).save(file));
        ASSERT_TRUE(gout.load(file));
        EXPECT_EQ(std::make_pair(window_shows().w, window_shows().h), std::make_pair(2 * fits_w, 2 * fits_h));
        std::remove(file.c_str());
    }
}

struct mouse_case {
    const char* name;
    raw pushed;
    event want;
};

void PrintTo(const mouse_case& c, std::ostream* os) { *os << c.name; }

class ZoomMouse : public Zoom, public ::testing::WithParamInterface<mouse_case> {};

// The window is 40 x 30 at zoom 3 (120 x 90 on the screen).
TEST_P(ZoomMouse, PositionsComeInTheProgramsPixels) {
    ASSERT_TRUE(gout.zoom(3));
    open_window(40, 30);
    drain();
    push(GetParam().pushed);
    event ev{};
    EXPECT_TRUE(gin >> ev);
    EXPECT_EQ(ev, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZoomMouse,
    ::testing::Values(mouse_case{"corner", motion_event(0, 0), event{0, 0, 0, 0, 0, ev_mouse}},
                      mouse_case{"inside_a_block", motion_event(5, 8), event{0, 1, 2, 0, 0, ev_mouse}},
                      mouse_case{"last_block", motion_event(119, 89), event{0, 39, 29, 0, 0, ev_mouse}},
                      mouse_case{"beyond_the_window", motion_event(65535, 90), event{0, 39, 29, 0, 0, ev_mouse}},
                      mouse_case{"press", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 60, 30),
                                 event{0, 20, 10, btn_left, 0, ev_mouse}},
                      mouse_case{"release", button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 62, 32),
                                 event{0, 20, 10, -btn_right, 0, ev_mouse}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Zoom, SavesAtItsOwnSize) {
    ASSERT_TRUE(gout.zoom(5));
    open_window(9, 7);
    const picture want = draw_sample(gout);
    gout << refresh;
    const std::string file = ::testing::TempDir() + "zoomed.bmp";
    ASSERT_TRUE(gout.save(file));
    EXPECT_TRUE(same_picture(program_test::load_bmp(file), want));
}

// The system keeps the caption: it is read back as the system has it.
#ifdef SKORN_TEST_MEMORY
std::string caption() { return skorn::backend::memory::title(); }
#else
std::string caption() {
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return title ? title : "";
}
#endif

TEST(Title, SetBeforeOpenIsKeptAndSetAfterShowsAtOnce) {
    gout.title("Snake");
    open_window(20, 10);
    EXPECT_EQ(caption(), "Snake");
    gout.title("Snake: 3 points");
    EXPECT_EQ(caption(), "Snake: 3 points");
    open_window(30, 10);
    EXPECT_EQ(caption(), "Snake: 3 points");
    gout.title(std::string("cut\0here", 8));  // a NUL ends the title, harmlessly
    EXPECT_EQ(caption(), "cut");
    gout.title("");
    EXPECT_EQ(caption(), "");
}

// X ends a program whose title is megabytes long: a title is cut at 255
// bytes, never inside a UTF-8 character.
TEST(Title, ALongTitleIsCutOnACharacterBoundary) {
    open_window(20, 10);
    const std::string a254(254, 'a'), e_acute = "\xc3\xa9", euro = "\xe2\x82\xac";
    const std::pair<std::string, std::string> cases[] = {
        {std::string(16 << 20, 'x'), std::string(255, 'x')},
        {std::string(255, 'y'), std::string(255, 'y')},
        {a254 + e_acute, a254},                        // a 2-byte character across the cut
        {a254 + "b" + e_acute, a254 + "b"},            // one that starts after it
        {std::string(253, 'a') + e_acute + "z", std::string(253, 'a') + e_acute},
        {std::string(253, 'a') + euro, std::string(253, 'a')},
        {std::string(300, '\x80'), std::string(255, '\x80')},  // no UTF-8: cut at 255
    };
    for (const auto& [t, want] : cases) {
        gout.title(t);
        const std::string shown = caption();
        EXPECT_TRUE(shown == want) << t.size() << " bytes given, " << shown.size() << " shown";
    }
}

}  // namespace
