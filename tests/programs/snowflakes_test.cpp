// Scripted runs of the real snowflakes program: its frames are checked against
// a model of the flakes and against small fixtures in which rand() answers
// from a list, so that single flakes can be followed on the screen.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "labels.hpp"
#include "replay_run.hpp"

using namespace program_test;

namespace {

const int W = 400, H = 400;
const std::uint32_t grey254 = 0xFEFEFE;

const std::vector<bool>& label(std::size_t flakes, int x, int y) {
    return label_mask(W, H, 10, 360, "hopihek :",
                      std::to_string(flakes) + " " + std::to_string(x) + " " + std::to_string(y));
}

// The program's flakes, written from their rules: the same unseeded rand()
// sequence in the same order, the same single-precision fields.
struct flake {
    float x, y;
    int z;
};

struct snow_model {
    std::vector<flake> v;
    bool left = false, right = false;
    int px = 0, py = 0;
    // What the run went through, so that a test can tell that it met the
    // cases it is meant to check.
    int wrapped_bottom = 0, wrapped_side = 0, above = 0;

    snow_model() {
        std::srand(1);
        add(1000);
    }
    void add(int n) {
        for (int i = 0; i < n; ++i) {
            flake f;
            f.x = std::rand() % W;
            f.y = std::rand() % H;
            f.z = std::rand() % 255;
            v.push_back(f);
        }
    }
    void whirl(double da) {
        for (flake& f : v) {
            double a = std::atan2(f.y - py, f.x - px);
            double dx = double(f.x) - px, dy = double(f.y) - py;
            double r = dx * dx + dy * dy + (255 - f.z) * (255 - f.z);
            f.x += (-100000 * std::cos(a + da)) / (r + 1);
            f.y += (-100000 * std::sin(a + da)) / (r + 1);
        }
    }
    picture frame() {
        if (left) whirl(1.5707963267948966);
        if (right) whirl(-1.5707963267948966);
        picture p(W, H);
        for (flake& f : v) {
            double s = f.z / 100.0;
            f.x = f.x + (std::rand() % (int(s * 200) + 1)) / 100.0 - s;
            if (f.x < 0 || f.x >= W) ++wrapped_side;
            while (f.x < 0) f.x += W;
            while (f.x >= W) f.x -= W;
            f.y = f.y + (std::rand() % (int(s * 100) + 1)) / 100.0 + 1;
            if (f.y >= H) ++wrapped_bottom;
            while (f.y >= H) f.y -= H;
            int x = int(f.x), y = int(f.y);
            if (y < 0) {
                ++above;
                continue;
            }
            p.at(x, y) = std::uint32_t(f.z) * 0x010101;
        }
        const std::vector<bool>& m = label(v.size(), px, py);
        for (std::size_t i = 0; i < m.size(); ++i)
            if (m[i]) p.px[i] = 0xFFFFFF;
        return p;
    }
    // Plays one script line as the program sees it; appends the frames it makes.
    void play(const std::string& line, std::vector<picture>& frames) {
        std::istringstream in(line);
        std::string what, arg;
        in >> what >> arg;
        int x = 0, y = 0;
        if (what == "move") {
            std::istringstream(line) >> what >> px >> py;
        } else if (what == "down" || what == "up" || what == "click" || what == "wheel") {
            if (in >> x >> y) px = x, py = y;
            bool held = what == "down";
            if (arg == "left") left = held;
            if (arg == "right") right = held;
        } else if (what == "key" && arg == "space") {
            add(500);
        } else if (what == "tick") {
            int n = arg.empty() ? 1 : std::stoi(arg);
            for (int i = 0; i < n; ++i) frames.push_back(frame());
        }
    }
};

// The one pixel of a colour in a frame, or (-1, -1) when there is none.
std::pair<int, int> only_pixel(const picture& f, std::uint32_t colour) {
    auto found = pixels_of(f, colour);
    return found.size() == 1 ? found[0] : std::make_pair(-1, -1);
}

TEST(Snowflakes, FramesMatchTheFlakesRulesPixelForPixel) {
    // Whirls near the top edge (flinging near flakes far above the window),
    // both buttons together, Space, and the middle button and the wheel,
    // which only move the pointer.
    const std::string script =
        "tick 3; move 120 80; key space; tick 2; down left 200 40; tick 4; move 300 300; tick 2;"
        "down right 300 300; tick 3; up left 300 300; tick 3; up right 300 300; click middle 50 50;"
        "wheel up 60 70; tick 3; key space; tick 2";
    run_result r = replay(PROGRAM_SNOWFLAKES, script);
    ASSERT_EQ(r.status, 0) << r.log;

    snow_model m;
    std::vector<picture> expected;
    for (const std::string& l : script_lines(script)) m.play(l, expected);
    EXPECT_TRUE(frames_match(r, expected));

    // The run did meet the cases that the rules tell apart.
    EXPECT_GT(m.wrapped_bottom, 0);
    EXPECT_GT(m.wrapped_side, 0);
    EXPECT_GT(m.above, 0);
}

TEST(Snowflakes, DrawsOnlyOnTicksWithTheCountAndPointerInTheLabel) {
    run_result r = replay(PROGRAM_SNOWFLAKES,
                          "tick; key space; tick; move 200 150; click left 210 160; key a; key space; key escape; tick");
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 2);   // the Escape ends it before a third tick
    EXPECT_TRUE(shows_label(r.frame(1), label(1000, 0, 0)));
    EXPECT_TRUE(shows_label(r.frame(2), label(1500, 0, 0)));

    r = replay(PROGRAM_SNOWFLAKES,
               "move 200 150; key space; tick; click left 210 160; key a; key space; tick; tick");
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 3);
    EXPECT_TRUE(shows_label(r.frame(1), label(1500, 200, 150)));
    EXPECT_TRUE(shows_label(r.frame(2), label(2000, 210, 160)));
    EXPECT_TRUE(shows_label(r.frame(3), label(2000, 210, 160)));
}

// With every draw 254, all flakes start at (254, 254) with nearness 254, never
// drift sideways and fall 3.54 pixels a frame: one grey dot that a whirl
// flings about 111 pixels when the pointer is 30 pixels away.
struct whirl_case {
    const char* name;
    const char* button;
    int px, py;      // the pointer, beside the flake
    int dx, dy;      // the direction the flake must go
};

void PrintTo(const whirl_case& c, std::ostream* os) { *os << c.name; }

class SnowflakesWhirl : public ::testing::TestWithParam<whirl_case> {};

TEST_P(SnowflakesWhirl, TurnsTheFlakeAroundThePointer) {
    const whirl_case& c = GetParam();
    run_result r = replay(PROGRAM_SNOWFLAKES,
                          std::string("down ") + c.button + " " + std::to_string(c.px) + " " + std::to_string(c.py) +
                              "; tick",
                          fixed_rand("254"));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 1);
    auto at = only_pixel(r.frame(1), grey254);
    ASSERT_NE(at.first, -1);
    // Measured from where the fall alone would take it.
    int along = (at.first - 254) * c.dx + (at.second - 257) * c.dy;
    int across = (at.first - 254) * c.dy + (at.second - 257) * c.dx;
    if (c.dx == 0 && c.dy == 0) {
        EXPECT_EQ(at, std::make_pair(254, 257));
    } else {
        EXPECT_GE(along, 105) << at.first << "," << at.second;
        EXPECT_LE(along, 115) << at.first << "," << at.second;
        EXPECT_LE(std::abs(across), 4) << at.first << "," << at.second;
    }
}

// On the screen, with rows growing downwards: counter-clockwise takes a flake
// right of the pointer upwards and one above the pointer to the left.
INSTANTIATE_TEST_SUITE_P(Buttons, SnowflakesWhirl,
                         ::testing::Values(whirl_case{"LeftRightOfPointerGoesUp", "left", 224, 254, 0, -1},
                                           whirl_case{"LeftAbovePointerGoesLeft", "left", 254, 284, -1, 0},
                                           whirl_case{"RightRightOfPointerGoesDown", "right", 224, 254, 0, 1},
                                           whirl_case{"RightAbovePointerGoesRight", "right", 254, 284, 1, 0},
                                           whirl_case{"MiddleDoesNothing", "middle", 224, 254, 0, 0},
                                           whirl_case{"WheelDoesNothing", "4", 224, 254, 0, 0}),
                         [](const ::testing::TestParamInfo<whirl_case>& i) { return std::string(i.param.name); });

TEST(Snowflakes, WhirlAngleIsSinglePrecision) {
    // Every draw 222: the flakes sit at (222, 222) with nearness 222 and no
    // sideways drift. Pressed one pixel to their right, the whirl throws them
    // straight down, about 92 pixels; only the rounding of the angle nudges
    // them sideways. The single-precision angle is a hair past pi, which puts
    // them a hundred-thousandth of a pixel left of column 222.
    run_result r = replay(PROGRAM_SNOWFLAKES, "down left 223 222; tick", fixed_rand("222"));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 1);
    EXPECT_EQ(only_pixel(r.frame(1), 0xDEDEDE), std::make_pair(221, 316));
}

TEST(Snowflakes, ButtonWhirlsFromPressToRelease) {
    // Pressed right of the flake, moved on (still held), then released.
    run_result r = replay(PROGRAM_SNOWFLAKES,
                          "down left 224 254; tick; move 224 150; tick; up left 224 150; tick; tick", fixed_rand("254"));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 4);
    std::vector<std::pair<int, int>> at;
    for (const picture& f : r.pictures()) at.push_back(only_pixel(f, grey254));
    EXPECT_LT(at[0].second, 160);                  // whirled up past the pointer's row ...
    EXPECT_LT(at[1].second, at[0].second - 50);    // ... and again after the motion
    for (int i : {2, 3}) {                         // released: the plain fall of 3.54
        EXPECT_EQ(at[i].first, at[1].first);
        EXPECT_GE(at[i].second - at[i - 1].second, 3);
        EXPECT_LE(at[i].second - at[i - 1].second, 4);
    }
}

TEST(Snowflakes, FlakeThrownAboveTheWindowIsNotDrawn) {
    // Four pixels from the pointer the push is about 5,500 pixels upwards;
    // the flake stays out of sight for many frames.
    run_result r =
        replay(PROGRAM_SNOWFLAKES, "down left 250 254; tick; up left 250 254; tick 3", fixed_rand("254"));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 4);
    for (const picture& f : r.pictures()) {
        EXPECT_TRUE(pixels_of(f, grey254).empty());
        EXPECT_TRUE(shows_label(f, label(1000, 250, 254)));
    }
}

TEST(Snowflakes, NearestFlakeFallsAndWrapsAtTheBottomAndTheSide) {
    // Every draw 509: the flakes start at (109, 109) with nearness 254, and
    // each frame drifts them the full 2.54 pixels left and drops them 3.54.
    // In 90 frames they pass the left edge (frame 43) and the bottom (83).
    run_result r = replay(PROGRAM_SNOWFLAKES, "tick 90", fixed_rand("509"));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 90);
    float x = 109, y = 109;
    for (int i = 0; i < 90; ++i) {
        x = x + 0 / 100.0 - 2.54;
        if (x < 0) x += W;
        y = y + 254 / 100.0 + 1;
        if (y >= H) y -= H;
        EXPECT_EQ(only_pixel(r.frame(i + 1), grey254), std::make_pair(int(x), int(y))) << "frame " << i + 1;
    }
    EXPECT_GT(x, 250);   // it did wrap at the side ...
    EXPECT_LT(y, 109);   // ... and at the bottom
}

TEST(Snowflakes, FarthestFlakeFallsExactlyOnePixelAFrame) {
    // A flake of nearness 0 is black on black; it shows only by hiding what
    // it covers. The draws 51355 and 25755 alternate: every even flake is a
    // grey-100 one at (155, 155) that, with these draws, falls exactly one
    // pixel straight down; every odd flake is one of nearness 0 at the same
    // place, drawn after it. While the two fall alike, no grey shows.
    run_result r = replay(PROGRAM_SNOWFLAKES, "tick 60; down left 155 230; tick", fixed_rand("51355,25755"));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 61);
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(pixels_of(r.frame(i + 1), 0x646464).empty()) << "frame " << i + 1;
    // A whirl pushes the nearer flake harder and uncovers it.
    EXPECT_FALSE(pixels_of(r.frame(61), 0x646464).empty());
}

}  // namespace
