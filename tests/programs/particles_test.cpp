// Scripted runs of the real particles program: its frames are checked against
// a model of the chase and the view, and against small fixtures in which
// rand() answers from a list, so that single points can be followed.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "labels.hpp"
#include "replay_run.hpp"

using namespace program_test;

namespace {

const int W = 800, H = 400;

const std::vector<bool>& label(std::size_t points, int x, int y) {
    return label_mask(W, H, 10, 360, "Particlek :",
                      std::to_string(points) + " " + std::to_string(x) + " " + std::to_string(y));
}

// The program's points, written from their rules: the same unseeded rand()
// sequence in the same order, the same single-precision fields.
struct point {
    float x, y, z;
    unsigned char r, g, b;
};

struct cloud_model {
    std::vector<point> list;
    int mx = 0, my = 0;
    int hidden = 0;   // points left undrawn for being outside the visible range

    cloud_model() {
        std::srand(1);
        add(100);
    }
    void add(int n) {
        for (int i = 0; i < n; ++i) {
            point p;
            p.x = std::rand() % 800;
            p.y = std::rand() % 400;
            p.z = std::rand() % 255;
            p.b = std::rand() % 255;
            p.g = std::rand() % 255;
            p.r = std::rand() % 255;
            list.push_back(p);
        }
    }
    picture frame() {
        for (std::size_t i = 0; i < list.size(); ++i) {
            point& p = list[i];
            const point& t = list[(i + 1) % list.size()];
            float dx = t.x - p.x, dy = t.y - p.y, dz = t.z - p.z;
            float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d == 0) continue;
            p.x += dx / d;
            p.y += dy / d;
            p.z += dz / d;
        }
        picture f(W, H);
        double a = mx / 100.0;
        for (const point& p : list) {
            float vx = 400 + std::sin(a) * (400 - p.x) - std::cos(a) * (128 - p.z);
            if (!(vx > 0 && vx < 794 && p.y > 0 && p.y < 394)) {
                ++hidden;
                continue;
            }
            for (int y = int(p.y); y <= int(p.y) + 5; ++y)
                for (int x = int(vx); x <= int(vx) + 5; ++x) f.at(x, y) = (p.r << 16) | (p.g << 8) | p.b;
        }
        const std::vector<bool>& m = label(list.size(), mx, my);
        for (std::size_t i = 0; i < m.size(); ++i)
            if (m[i]) f.px[i] = 0xFFFFFF;
        return f;
    }
    // Plays one script line as the program sees it; appends the frames it makes.
    void play(const std::string& line, std::vector<picture>& frames) {
        std::istringstream in(line);
        std::string what, arg;
        in >> what;
        if (what == "move") {
            in >> mx >> my;
        } else if (what == "down" || what == "up" || what == "click" || what == "wheel") {
            int x, y;
            if (in >> arg >> x >> y) mx = x, my = y;
        } else if (what == "key" && (in >> arg) && arg == "space") {
            add(100);
        } else if (what == "tick") {
            int n = (in >> n) ? n : 1;
            for (int i = 0; i < n; ++i) frames.push_back(frame());
        }
    }
};

// The left columns of the 6 x 6 squares of one colour on a row, and whether
// every pixel of that colour belongs to such a square.
std::vector<int> squares_on_row(const picture& f, std::uint32_t colour, int row, bool* all_squares) {
    std::vector<int> left;
    auto px = pixels_of(f, colour);
    for (auto p : px)
        if (p.second == row && (p.first == 0 || f.at(p.first - 1, row) != colour)) left.push_back(p.first);
    std::size_t in_squares = 0;
    for (int x : left)
        for (int y = row; y < row + 6; ++y)
            for (int c = x; c < x + 6; ++c) in_squares += f.at(c, y) == colour;
    *all_squares = in_squares == px.size() && in_squares == left.size() * 36;
    return left;
}

TEST(Particles, FramesMatchTheChaseAndTheViewPixelForPixel) {
    // The view turned by several angles, Space twice, a button and the wheel
    // moving the pointer like motion does.
    const std::string script =
        "tick 5; move 150 200; tick 5; key space; tick 3; move 700 30; tick 5; click left 20 390; key space;"
        "tick 3; wheel down 420 10; tick 3; move 333 250; tick 4";
    run_result r = replay(PROGRAM_PARTICLES, script);
    ASSERT_EQ(r.status, 0) << r.log;

    cloud_model m;
    std::vector<picture> expected;
    for (const std::string& l : script_lines(script)) m.play(l, expected);
    EXPECT_TRUE(frames_match(r, expected));
    EXPECT_GT(m.hidden, 0);   // the run did turn points out of view
}

TEST(Particles, DrawsOnlyOnTicksWithTheCountAndPointerInTheLabel) {
    run_result r = replay(PROGRAM_PARTICLES,
                          "tick; key space; tick; move 200 150; down left 210 160; key a; key space; up left 220 170;"
                          "tick; key escape; tick");
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 3);
    EXPECT_TRUE(shows_label(r.frame(1), label(100, 0, 0)));
    EXPECT_TRUE(shows_label(r.frame(2), label(200, 0, 0)));
    EXPECT_TRUE(shows_label(r.frame(3), label(300, 220, 170)));
}

TEST(Particles, PointsStepOneUnitTowardTheirTargetsAndWaitOnThem) {
    // Two kinds of point alternate: red ones at (100, 100) with depth 0 and
    // blue ones at the same place with depth 100. Each chases a point of the
    // other kind, so after k ticks the reds stand at depth k and the blues at
    // 100 - k; with the view unturned a point of depth z shows at column
    // 272 + z. At tick 50 they meet and from then on sit exactly on their
    // targets, where they stay; the last one drawn is blue.
    run_result r = replay(PROGRAM_PARTICLES, "tick 60", fixed_rand("100,100,0,0,0,200,100,100,100,200,0,0"));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 60);
    for (int k = 1; k <= 60; ++k) {
        const picture f = r.frame(k);
        bool red_whole, blue_whole;
        std::vector<int> red = squares_on_row(f, 0xC80000, 100, &red_whole);
        std::vector<int> blue = squares_on_row(f, 0x0000C8, 100, &blue_whole);
        if (k <= 46) {   // apart, neither square covering the other
            EXPECT_EQ(red, std::vector<int>{272 + k}) << "tick " << k;
            EXPECT_EQ(blue, std::vector<int>{372 - k}) << "tick " << k;
            EXPECT_TRUE(red_whole && blue_whole) << "tick " << k;
        } else if (k >= 50) {
            EXPECT_TRUE(red.empty()) << "tick " << k;
            EXPECT_EQ(blue, std::vector<int>{322}) << "tick " << k;
            EXPECT_TRUE(blue_whole) << "tick " << k;
        }
        EXPECT_TRUE(shows_label(f, label(100, 0, 0))) << "tick " << k;
    }
}

// Every draw K: all points stand on one another at (K % 800, K % 400) with
// depth and grey K % 255, each exactly on its target, so none moves. The
// pointer's column mx turns the view; at mx 0 a square shows at column
// 272 + depth, and the other angles put the square just inside or just
// outside the left or right end of the visible range (its view x in
// brackets).
struct range_case {
    const char* name;
    int k, mx;
    int column;   // where the square shows, or -1 when it must not
};

void PrintTo(const range_case& c, std::ostream* os) { *os << c.name; }

class ParticlesRange : public ::testing::TestWithParam<range_case> {};

TEST_P(ParticlesRange, OnlyPointsInsideTheVisibleRangeAreDrawnButAllCount) {
    const range_case& c = GetParam();
    run_result r = replay(PROGRAM_PARTICLES, (c.mx ? "move " + std::to_string(c.mx) + " 5; " : "") + "tick 3",
                          fixed_rand(std::to_string(c.k)));
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.frames(), 3);
    const std::uint32_t grey = std::uint32_t(c.k % 255) * 0x010101;
    for (const picture& f : r.pictures()) {
        bool whole;
        std::vector<int> at = squares_on_row(f, grey, c.k % 400, &whole);
        if (c.column >= 0) {
            EXPECT_EQ(at, std::vector<int>{c.column});
            EXPECT_TRUE(whole);
        } else {
            EXPECT_TRUE(pixels_of(f, grey).empty());
        }
        EXPECT_TRUE(shows_label(f, label(100, c.mx, c.mx ? 5 : 0)));
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, ParticlesRange,
                         ::testing::Values(range_case{"Row0Hidden", 400, 0, -1},
                                           range_case{"Row1Drawn", 401, 0, 272 + 146},
                                           range_case{"Row393Drawn", 393, 0, 272 + 138},
                                           range_case{"Row394Hidden", 394, 0, -1},
                                           range_case{"Column0Drawn", 806, 479, 0},        // [0.44]
                                           range_case{"LeftOfColumn0Hidden", 6, 477, -1},  // [-0.37]
                                           range_case{"Column793Drawn", 2406, 155, 793},   // [793.56]
                                           range_case{"Column794Hidden", 1606, 158, -1}),  // [794.46]
                         [](const ::testing::TestParamInfo<range_case>& i) { return std::string(i.param.name); });

}  // namespace
