// The pen, colours, dots, lines and boxes, pixel for pixel, on off-screen
// canvases and through the manipulators a program writes.
#include <climits>
#include <utility>
#include <vector>

#include "support.hpp"

using namespace skorn;
using skorn_test::picture;
using skorn_test::same_picture;

namespace {

// Packed as 0xRRGGBB, the form a picture holds, so it is what color(255, 0, 0) must leave in a
// pixel.
constexpr std::uint32_t red = 0xFF0000;
using points = std::vector<std::pair<int, int>>;

// ---- pen moves ------------------------------------------------------------

struct move_case {
    // The name becomes part of the test's name through the lambda at the end of the table, so it
    // must be unique there and made of letters, digits and underscores.
    const char* name;
    int w, h, x0, y0, dx, dy;
    // What move_point must return. When it is false, x1 and y1 repeat x0 and y0, since a refused
    // move leaves the pen alone.
    bool ok;
    int x1, y1;
};

// GoogleTest finds this by the argument's type when it prints a parameter, so it has to stay in
// the same namespace as the struct. Without it a failure would show raw bytes.
void PrintTo(const move_case& c, std::ostream* os) { *os << c.name; }

// The table's cases run under the suite name Table/PenMove, so the plain TEST(PenMove, ...) cases
// below neither clash with them nor use this fixture.
class PenMove : public ::testing::TestWithParam<move_case> {};

TEST_P(PenMove, MovesInsideAndRefusesOutside) {
    const move_case& m = GetParam();
    canvas c(m.w, m.h);
    c << move_to(m.x0, m.y0);
    // A new canvas has its pen in the middle, so the case means nothing unless this first move
    // arrived; hence ASSERT, which ends the test here.
    ASSERT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(m.x0, m.y0));
    EXPECT_EQ(c.move_point(m.dx, m.dy), m.ok);
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(m.x1, m.y1));
}

// The last position inside is size - 1: on 400 pixels, 0 + 399 is accepted and 399 + 1 is refused.
// 9 + INT_MAX does not fit an int, so a plain sum could wrap and be misjudged. In int_min_x_only
// the y part alone would be fine, yet the whole move is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PenMove,
    ::testing::Values(move_case{"left_of_origin", 400, 400, 0, 0, -1, 0, false, 0, 0},
                      move_case{"above_origin", 400, 400, 0, 0, 0, -1, false, 0, 0},
                      move_case{"to_far_corner", 400, 400, 0, 0, 399, 399, true, 399, 399},
                      move_case{"past_right_edge", 400, 400, 399, 0, 1, 0, false, 399, 0},
                      move_case{"past_bottom_edge", 400, 400, 0, 399, 0, 1, false, 0, 399},
                      move_case{"zero_vector", 10, 10, 4, 5, 0, 0, true, 4, 5},
                      move_case{"int_max_does_not_wrap", 10, 10, 9, 9, INT_MAX, INT_MAX, false, 9, 9},
                      move_case{"int_min_does_not_wrap", 10, 10, 9, 9, INT_MIN, INT_MIN, false, 9, 9},
                      move_case{"int_min_x_only", 10, 10, 1, 1, INT_MIN, 0, false, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each round puts the pen on a fresh pixel, tries a move that must be refused, and paints. The
// three pixels differ, so the one comparison at the end shows a pen that moved in any round: its
// dot would be missing here or extra elsewhere.
TEST(PenMove, MoveToOutsideLeavesThePenSoTheDotLandsWhereItWas) {
    canvas c(20, 10);
    picture want(20, 10);
    c << move_to(3, 4) << color(255, 0, 0) << move_to(20, 4) << dot;
    want.at(3, 4) = red;
    c << move_to(5, 5) << move_to(0xFFFFFFFFu, 0xFFFFFFFFu) << dot;  // stored as -1, -1
    want.at(5, 5) = red;
    c << move_to(6, 6) << move_to(0x80000000u, 2) << dot;  // INT_MIN minus the pen must not wrap
    want.at(6, 6) = red;
    EXPECT_TRUE(same_picture(c, want));
}

TEST(PenMove, MoveToDotSetsExactlyOnePixel) {
    canvas c(40, 30);
    c << move_to(10, 20) << color(255, 0, 0) << dot;
    picture want(40, 30);
    want.at(10, 20) = red;
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(c.x(), 10);
    EXPECT_EQ(c.y(), 20);
}

// ---- colours --------------------------------------------------------------

struct colour_case {
    int r, g, b;
    // The pixel expected, 0xRRGGBB, after each component has been cut to its low eight bits.
    std::uint32_t packed;
};

void PrintTo(const colour_case& c, std::ostream* os) { *os << c.r << "," << c.g << "," << c.b; }

class Colour : public ::testing::TestWithParam<colour_case> {};

TEST_P(Colour, KeepsTheLowEightBitsOfEachComponent) {
    const colour_case& k = GetParam();
    canvas c(3, 3);
    c << move_to(1, 1) << color(k.r, k.g, k.b) << dot;
    picture want(3, 3);
    // The dot sits in the centre of a 3 x 3 canvas, so a write that spills to any neighbour fails
    // the comparison too.
    want.at(1, 1) = k.packed;
    EXPECT_TRUE(same_picture(c, want));
}

// Components are masked, not clamped: 300 is 0x12C and leaves 0x2C, -1 leaves 0xFF, and 256 leaves
// 0. INT_MIN and -256 have zero low bytes while INT_MAX ends in 0xFF, which gives 0x00FF00.
INSTANTIATE_TEST_SUITE_P(Table, Colour,
                         ::testing::Values(colour_case{255, 0, 0, 0xFF0000}, colour_case{0, 255, 0, 0x00FF00},
                                           colour_case{0, 0, 255, 0x0000FF}, colour_case{300, -1, 0, 0x2CFF00},
                                           colour_case{256, -1, 0, 0x00FF00}, colour_case{1, 2, 3, 0x010203},
                                           colour_case{INT_MIN, INT_MAX, -256, 0x00FF00}));

TEST(Colour, ANewCanvasDrawsWhite) {
    canvas c(3, 3);
    c << move_to(0, 0) << dot;
    picture want(3, 3);
    want.at(0, 0) = 0xFFFFFF;
    EXPECT_TRUE(same_picture(c, want));
}

// ---- lines ----------------------------------------------------------------

struct line_case {
    const char* name;
    int x0, y0, dx, dy;
    // Compared as a set of pixels, so the order does not matter; the listed cases follow the line
    // only for the reader.
    points painted;
    int x1, y1;
};

void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

class Line : public ::testing::TestWithParam<line_case> {};

// On a 20 x 12 canvas.
TEST_P(Line, PaintsExactlyItsPixelsAndLeavesThePenOnTheLast) {
    const line_case& l = GetParam();
    canvas c(20, 12);
    c << color(255, 0, 0) << move_to(l.x0, l.y0) << line(l.dx, l.dy);
    picture want(20, 12);
    for (auto [x, y] : l.painted) want.at(x, y) = red;
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(l.x1, l.y1));
}

// Both ends are included and from must not exceed to, or the row is empty. A leftward line
// therefore lists its pixels from the left as well.
points row_of(int y, int from, int to) {
    points p;
    for (int x = from; x <= to; ++x) p.push_back({x, y});
    return p;
}

// For (5, 2) a counter grows by 2 each step and shifts y when it reaches 5: 2, 4, 6 (shift,
// leaving 1), 3, 5 (shift), so y changes at x = 3 and x = 5. Run backwards, the same rule shifts
// at x = 2 and x = 0, hence different pixels. A line that leaves the canvas keeps its inside part,
// and the pen rests on the last pixel painted.
INSTANTIATE_TEST_SUITE_P(
    Table, Line,
    ::testing::Values(
        line_case{"shifts_come_late", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}}, 5, 2},
        line_case{"reverse_is_not_the_mirror", 5, 2, -5, -2, {{5, 2}, {4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}, 0, 0},
        line_case{"zero_is_the_pen_pixel", 3, 3, 0, 0, {{3, 3}}, 3, 3},
        line_case{"flat_paints_eleven", 0, 1, 10, 0, row_of(1, 0, 10), 10, 1},
        line_case{"flat_leftwards", 12, 4, -10, 0, row_of(4, 2, 12), 2, 4},
        line_case{"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 4, 4},
        line_case{"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}}, 2, 5},
        line_case{"steep_up_left", 4, 6, -2, -5, {{4, 6}, {4, 5}, {4, 4}, {3, 3}, {3, 2}, {2, 1}}, 2, 1},
        line_case{"vertical_down", 7, 2, 0, 3, {{7, 2}, {7, 3}, {7, 4}, {7, 5}}, 7, 5},
        line_case{"stops_at_right_edge", 18, 10, 5, 0, {{18, 10}, {19, 10}}, 19, 10},
        line_case{"stops_at_top_edge", 2, 1, 0, -5, {{2, 1}, {2, 0}}, 2, 0},
        line_case{"stops_at_bottom_on_a_diagonal", 3, 9, 4, 4, {{3, 9}, {4, 10}, {5, 11}}, 5, 11},
        line_case{"int_max_runs_to_the_edge", 0, 0, INT_MAX, 0, row_of(0, 0, 19), 19, 0},
        line_case{"int_max_with_a_tiny_slope", 0, 3, INT_MAX, 1, row_of(3, 0, 19), 19, 3},
        line_case{"int_min_both", 5, 5, INT_MIN, INT_MIN, {{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}}, 0,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// The library works out in advance how many steps stay inside; this walks
// the line a step at a time and stops at the first pixel outside. Every
// vector up to 12 long from pens near each edge and corner, so the lines
// leave through the main edge and through the side edge at every slope.
TEST(Line, EndsWhereAStepByStepWalkLeavesTheCanvas) {
    constexpr int w = 9, h = 7;
    for (auto [x0, y0] : points{{0, 0}, {8, 6}, {1, 5}, {7, 1}, {4, 3}})
        for (int dx = -12; dx <= 12; ++dx)
            for (int dy = -12; dy <= 12; ++dy) {
                picture want(w, h);
                const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
                const bool x_main = ax >= ay;
                // The longer side gives the number of steps and the shorter one how many of them
                // also shift sideways. A zero vector has no steps, leaving just the pen pixel
                // painted before the loop.
                const int steps = x_main ? ax : ay, shifts = x_main ? ay : ax;
                int x = x0, y = y0, len = 0;
                want.at(x, y) = red;
                for (int i = 0; i < steps; ++i) {
                    // The -1 chosen for a zero component is never applied: the main side is
                    // nonzero whenever the loop runs, and with a zero side shifts is 0, so len
                    // never reaches steps.
                    int nx = x + (x_main ? (dx > 0 ? 1 : -1) : 0), ny = y + (x_main ? 0 : (dy > 0 ? 1 : -1));
                    len += shifts;
                    if (len >= steps) {
                        // Subtracting, rather than resetting to 0, carries the remainder over,
                        // which spreads the shifts evenly and brings a full walk exactly to (x0 +
                        // dx, y0 + dy).
                        len -= steps;
                        (x_main ? ny : nx) += (x_main ? (dy > 0 ? 1 : -1) : (dx > 0 ? 1 : -1));
                    }
                    // Checked before x and y are updated, so they still hold the last painted
                    // pixel, which is where the pen is expected.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) break;
                    x = nx, y = ny;
                    want.at(x, y) = red;
                }
                canvas c(w, h);
                c << color(255, 0, 0) << move_to(x0, y0) << line(dx, dy);
                // ASSERT stops at the first bad vector; the loops try 3,125 lines, and one fault
                // could otherwise report most of them.
                ASSERT_TRUE(same_picture(c, want)) << "from " << x0 << "," << y0 << " along " << dx << "," << dy;
                ASSERT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(x, y)) << dx << "," << dy;
            }
}

TEST(Line, LineToIsTheLineToThePoint) {
    canvas a(20, 12), b(20, 12);
    // The second line_to has a zero distance, matching line(0, 0). The last aims at x = -1, which
    // is -8 from 7: unlike move_to, it is not refused but runs to column 0.
    a << move_to(2, 3) << line_to(7, 5) << line_to(7, 5) << line_to(0xFFFFFFFFu, 5);
    b << move_to(2, 3) << line(5, 2) << line(0, 0) << line(-8, 0);
    EXPECT_TRUE(same_picture(a, skorn_test::read(b)));
    EXPECT_EQ(std::make_pair(a.x(), a.y()), std::make_pair(0, 5));
}

TEST(Line, LineToItsOwnPositionPaintsThePenPixel) {
    canvas c(5, 5);
    c << move_to(2, 2) << line_to(2, 2);
    picture want(5, 5);
    want.at(2, 2) = 0xFFFFFF;
    EXPECT_TRUE(same_picture(c, want));
}

// ---- boxes ----------------------------------------------------------------

struct box_case {
    const char* name;
    int x0, y0, dx, dy;
    bool filled;
    // Given as left <= right and top <= bottom whichever way the box was drawn. They are not read
    // when filled is false.
    int left, top, right, bottom;  // the filled pixels, ends included
    int x1, y1;
};

void PrintTo(const box_case& c, std::ostream* os) { *os << c.name; }

class Box : public ::testing::TestWithParam<box_case> {};

// On a 20 x 14 canvas.
TEST_P(Box, FillsFromThePenToTheFarCorner) {
    const box_case& b = GetParam();
    canvas c(20, 14);
    c << color(255, 0, 0) << move_to(b.x0, b.y0) << box(b.dx, b.dy);
    picture want(20, 14);
    if (b.filled) want.fill(b.left, b.top, b.right, b.bottom, red);
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(b.x1, b.y1));
}

// The distances reach the far corner itself, so box(3, 3) from (2, 2) fills 4 x 4 pixels, up to
// (5, 5). Unlike a line, a box is not cut at the edge: from x = 0 on 20 columns, 19 fits, but 20
// paints nothing and leaves the pen.
INSTANTIATE_TEST_SUITE_P(
    Table, Box,
    ::testing::Values(box_case{"zero_is_the_pen_pixel", 5, 5, 0, 0, true, 5, 5, 5, 5, 5, 5},
                      box_case{"down_right", 2, 2, 3, 3, true, 2, 2, 5, 5, 5, 5},
                      box_case{"down_left", 10, 10, -3, 2, true, 7, 10, 10, 12, 7, 12},
                      box_case{"up_right", 10, 10, 3, -2, true, 10, 8, 13, 10, 13, 8},
                      box_case{"up_left", 10, 10, -3, -2, true, 7, 8, 10, 10, 7, 8},
                      box_case{"whole_canvas", 0, 0, 19, 13, true, 0, 0, 19, 13, 19, 13},
                      box_case{"whole_canvas_backwards", 19, 13, -19, -13, true, 0, 0, 19, 13, 0, 0},
                      box_case{"flat_row", 0, 6, 19, 0, true, 0, 6, 19, 6, 19, 6},
                      box_case{"one_past_the_right_edge", 0, 0, 20, 0, false, 0, 0, 0, 0, 0, 0},
                      box_case{"one_past_the_bottom", 3, 3, 0, 11, false, 0, 0, 0, 0, 3, 3},
                      box_case{"int_min", 3, 3, INT_MIN, INT_MIN, false, 0, 0, 0, 0, 3, 3},
                      box_case{"int_max", 3, 3, INT_MAX, 0, false, 0, 0, 0, 0, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Box, BoxToFillsTheSamePixelsAsTheRelativeBox) {
    // From (9, 9) these go down right, up left, nowhere, and down left into the corner.
    for (auto [a, b] : {std::pair{15, 12}, std::pair{2, 1}, std::pair{9, 9}, std::pair{0, 13}}) {
        canvas rel(20, 14), abs(20, 14);
        // rel.x() must be read after move_to has run. C++17 guarantees that for <<, evaluating the
        // left side first; otherwise it could read the initial pen, (10, 7), instead of (9, 9).
        rel << move_to(9, 9) << box(a - rel.x(), b - rel.y());
        abs << move_to(9, 9) << box_to(a, b);
        EXPECT_TRUE(same_picture(abs, skorn_test::read(rel))) << a << "," << b;
        EXPECT_EQ(std::make_pair(abs.x(), abs.y()), std::make_pair(a, b));
    }
}

TEST(Box, BoxToAnUnsignedPointOutsideDrawsNothing) {
    canvas c(20, 14);
    // Neither target may be clipped to the edge; x = 20 is the first column outside. Both calls
    // must leave the pen at (9, 9).
    c << move_to(9, 9) << box_to(0xFFFFFFFFu, 0x80000000u) << box_to(20, 3);
    EXPECT_TRUE(same_picture(c, picture(20, 14)));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(9, 9));
}

// ---- the manipulators chain -----------------------------------------------

TEST(Manipulators, ChainLeftToRightAndCanBeReused) {
    canvas c(10, 10);
    // One object applied twice must move by the same vector each time, from (0, 0) to (2, 1) and
    // then (4, 2).
    const auto step = skorn::move(2, 1);
    const color green(0, 255, 0);
    c << move_to(0, 0) << green << dot << step << dot << step << dot;
    picture want(10, 10);
    want.at(0, 0) = want.at(2, 1) = want.at(4, 2) = 0x00FF00;
    EXPECT_TRUE(same_picture(c, want));
}

}  // namespace
