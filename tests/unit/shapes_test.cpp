// Circles, ellipses and triangles round the pen: small pictures of what they
// draw, their pixel rules over whole canvases (cut at the edges, any int),
// triangles sharing edges; reading a pixel; numbers as text.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "shape_rules.hpp"
#include "art.hpp"
#include "support.hpp"

using namespace skorn;
using skorn_test::art_case;
using skorn_test::picture;
using skorn_test::read;
using skorn_test::same_picture;

namespace {

// The expectations draw without choosing a colour first, so this has to be the colour a new
// canvas's pen starts with. Pixels nobody drew are 0.
constexpr std::uint32_t white = 0xFFFFFF;

// ---- small pictures ---------------------------------------------------------

class Shape : public ::testing::TestWithParam<art_case> {};

TEST_P(Shape, DrawsThisPictureAndLeavesThePen) {
    skorn_test::expect_art(GetParam());
}

// A case is its name, the pen's column and row, what to draw, and the rows expected, with '#' for
// a drawn pixel. The rounding follows dx^2 + dy^2 <= r^2 + r: for radius 1 the limit is 2, so the
// corner (1, 1) is in and the picture is a full 3 x 3 block; for radius 2 the limit is 6, so (2,
// 1) with 5 is in and (2, 2) with 8 is out.
INSTANTIATE_TEST_SUITE_P(
    Table, Shape,
    ::testing::Values(
        art_case{"radius_0_is_the_pens_pixel", 2, 1, [](canvas& c) { c << fill_circle(0) << circle(0); },
                 {".....", "..#..", "....."}},
        art_case{"negative_radius_draws_nothing", 2, 1,
                 [](canvas& c) { c << fill_circle(-1) << circle(INT_MIN) << ellipse(-1, 3) << fill_ellipse(3, -1); },
                 {".....", ".....", "....."}},
        art_case{"fill_circle_1", 2, 2, [](canvas& c) { c << fill_circle(1); },
                 {".....", ".###.", ".###.", ".###.", "....."}},
        art_case{"fill_circle_2", 3, 3, [](canvas& c) { c << fill_circle(2); },
                 {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}},
        art_case{"circle_3_is_the_rim_of_fill_circle_3", 4, 4, [](canvas& c) { c << circle(3); },
                 {".........", "...###...", "..#...#..", ".#.....#.", ".#.....#.", ".#.....#.", "..#...#..",
                  "...###...", "........."}},
        art_case{"circle_cut_at_the_corner", 0, 0, [](canvas& c) { c << circle(3); },
                 {"...#..", "...#..", "..#...", "##....", "......"}},
        art_case{"fill_ellipse_4_1", 4, 1, [](canvas& c) { c << fill_ellipse(4, 1); },
                 {".#######.", "#########", ".#######."}},
        art_case{"ellipse_4_2", 4, 2, [](canvas& c) { c << ellipse(4, 2); },
                 {"..#####..", "##.....##", "#.......#", "##.....##", "..#####.."}},
        art_case{"ellipse_radius_0_is_a_line", 3, 2, [](canvas& c) { c << ellipse(0, 2) << fill_ellipse(2, 0); },
                 {"...#...", "...#...", ".#####.", "...#...", "...#..."}},
        // The far corners' row and column belong to the neighbours.
        art_case{"fill_triangle_right_angle", 0, 0, [](canvas& c) { c << fill_triangle(4, 0, 0, 4); },
                 {"####..", "###...", "##....", "#.....", "......"}},
        art_case{"triangle_is_three_lines", 0, 0, [](canvas& c) { c << triangle(4, 0, 0, 4); },
                 {"#####.", "#..#..", "#.#...", "##....", "#.....", "......"}},
        art_case{"fill_triangle_in_a_line_covers_nothing", 1, 1,
                 [](canvas& c) { c << fill_triangle(2, 2, 3, 3) << fill_triangle(0, 0, 0, 0); },
                 {".....", ".....", ".....", ".....", "....."}},
        art_case{"triangle_in_a_line_is_its_lines", 1, 1, [](canvas& c) { c << triangle(2, 2, 3, 3); },
                 {".....", ".#...", "..#..", "...#.", "....#"}},
        art_case{"huge_fill_covers_the_canvas", 1, 1,
                 [](canvas& c) {
                     c << fill_circle(INT_MAX);
                     // The fill has just turned the whole canvas white, so the outlines are drawn
                     // in black: a rim pixel wrongly painted here would show as a hole, where
                     // white on white would pass unseen.
                     c.set_color(0, 0, 0);
                     c << circle(INT_MAX) << ellipse(INT_MAX, INT_MAX);  // their rims are far away
                 },
                 {"####", "####", "####"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the rules over whole canvases -------------------------------------------

// Draws with `draw` from pen (px, py) on a w x h canvas and compares every
// pixel with `rule(x, y)`; the pen must not move.
void expect_rule(int w, int h, int px, int py, const std::function<void(canvas&)>& draw,
                 const std::function<bool(long long, long long)>& rule, const std::string& what) {
    // Many shapes and pens share the checks below, so a failure has to carry the shape, its
    // arguments and the pen to be traced to its case.
    SCOPED_TRACE(what + " from (" + std::to_string(px) + ", " + std::to_string(py) + ")");
    // A new canvas for each call keeps one shape's pixels out of the next comparison.
    canvas c(w, h);
    c << move_to(px, py);
    draw(c);
    picture want(w, h);
    // The rule is asked in canvas coordinates, not offsets from the pen, so callers subtract the
    // pen themselves. Only pixels on the canvas are asked about, which is how the expected shape
    // gets cut at the edges.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rule(x, y)) want.at(x, y) = white;
    EXPECT_TRUE(same_picture(c, want));
    // Shapes are drawn round the pen and leave it there, unlike a line or a box, so a chain of
    // shapes stays centred on one point.
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(px, py));
}

// The ends of int are where careless arithmetic breaks: a pen at 12 plus INT_MAX does not fit an
// int, and neither does INT_MIN negated.
const int big = INT_MAX, huge_neg = INT_MIN;

// Radii small and huge, round and flat, from pens in the middle, at edges and
// corners; each filled and as its rim.
TEST(RoundShapes, FollowTheirRulesCutAtTheEdges) {
    // A zero half-axis gives a line one pixel thick: {0, 6} is a column of 13 pixels, {11, 0} a
    // row of 23. With {big, 3} the curve is far outside the canvas, leaving a band of seven full
    // rows, cut where the pen is near an edge. A negative half-axis draws nothing, however large
    // the other one is.
    const std::pair<int, int> radii[] = {{0, 0},   {1, 1},      {5, 5},     {9, 9},       {13, 13},  {40, 40},
                                         {7, 2},   {2, 7},      {0, 6},     {11, 0},      {30, 3},   {big, big},
                                         {big, 3}, {3, big},    {big, 0},   {100000, 99999}, {-1, 4}, {huge_neg, 2}};
    // On the 24 x 20 canvas these are a pen near the middle, the first and the last pixel, one on
    // the left edge and one close to the top right corner.
    const std::pair<int, int> pens[] = {{12, 9}, {0, 0}, {23, 19}, {0, 10}, {20, 1}};
    // Plain names, not structured bindings: C++17 lets no lambda capture those.
    for (const auto& radius : radii)
        for (const auto& pen : pens) {
            const int rx = radius.first, ry = radius.second, px = pen.first, py = pen.second;
            // The shift by the pen is done in long long and kept inside this lambda, so the same
            // function serves as the filled rule and, handed to on_rim, as the source of the
            // outline.
            const auto in = [&](long long x, long long y) {
                return skorn_test::in_ellipse(x - px, y - py, rx, ry);
            };
            const std::string args = "(" + std::to_string(rx) + ", " + std::to_string(ry) + ")";
            expect_rule(24, 20, px, py, [&](canvas& c) { c << fill_ellipse(rx, ry); }, in, "fill_ellipse" + args);
            // on_rim also asks about neighbours beyond the canvas, so a cut shape gets no rim
            // along the cut. With the pen at (0, 0) and radius 5, pixel (0, 2) has (-1, 2) to its
            // left, which is still inside the shape, so it stays black.
            expect_rule(24, 20, px, py, [&](canvas& c) { c << ellipse(rx, ry); },
                        [&](long long x, long long y) { return skorn_test::on_rim(in, x, y); }, "ellipse" + args);
            // A circle has one radius, so just the pairs with equal halves go on. They are checked
            // both as ellipses and as circles from the same pen.
            if (rx != ry) continue;
            const int r = rx;
            // The circle's own formula, not in_ellipse again. For equal half-axes the two agree:
            // 4(dx^2 + dy^2) <= (2r + 1)^2 is the same as dx^2 + dy^2 <= r^2 + r for whole
            // numbers.
            const auto in_c = [&](long long x, long long y) {
                return skorn_test::in_circle(x - px, y - py, r);
            };
            expect_rule(24, 20, px, py, [&](canvas& c) { c << fill_circle(r); }, in_c, "fill_circle" + args);
            expect_rule(24, 20, px, py, [&](canvas& c) { c << circle(r); },
                        [&](long long x, long long y) { return skorn_test::on_rim(in_c, x, y); }, "circle" + args);
        }
}

// Triangles inside, cut, huge and thin, both turning ways.
TEST(Triangles, FollowTheirRulesCutAtTheEdges) {
    // Each row holds the second and third corners as offsets from the pen, which is the first
    // corner. The first two rows are one triangle turning opposite ways. {1, 1, 2, 2} and {0, 7,
    // 0, -7} have their corners in a line, so the fill must be empty while the outline still
    // draws.
    const int cases[][4] = {{10, 0, 0, 10},  {0, 10, 10, 0},    {15, 3, 4, 12},    {-7, 5, 6, 9},
                            {20, 1, 21, 3},  {-30, -2, 25, 14}, {3, 0, 0, 3},      {1, 1, 2, 2},
                            {5, 9, 9, -40},  {big, 0, 0, big},  {big, huge_neg, huge_neg, big},
                            {huge_neg, huge_neg, big, 1}, {big, big, -3, 2},  {1000000, 7, -999999, 11},
                            {5, 8, -5, 8},   {-6, 0, 4, -9},    {0, 7, 0, -7}};
    const std::pair<int, int> pens[] = {{12, 9}, {0, 0}, {23, 19}, {3, 17}};
    for (const auto& t : cases)
        for (auto [px, py] : pens) {
            // The corners are worked out in long long because pen plus offset can pass the range
            // of int: 12 + INT_MAX does. The lambdas below use ax and ay rather than px and py,
            // which are structured bindings here and could not be captured.
            const long long ax = px, ay = py, bx = ax + t[0], by = ay + t[1], cx = ax + t[2], cy = ay + t[3];
            const std::string args = "(" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " +
                                     std::to_string(t[2]) + ", " + std::to_string(t[3]) + ")";
            expect_rule(24, 20, px, py, [&](canvas& c) { c << fill_triangle(t[0], t[1], t[2], t[3]); },
                        [&](long long x, long long y) { return skorn_test::in_triangle(ax, ay, bx, by, cx, cy, x, y); },
                        "fill_triangle" + args);
            expect_rule(24, 20, px, py, [&](canvas& c) { c << triangle(t[0], t[1], t[2], t[3]); },
                        [&](long long x, long long y) {
                            // The edges must be walked a to b, b to c, c to a, since on_line
                            // rounds down from its starting end. From (0, 0) to (3, 1) the pixels
                            // are (0,0) (1,0) (2,0) (3,1); walked back from (3, 1) they are (3,1)
                            // (2,1) (1,1) (0,0).
                            return skorn_test::on_line(ax, ay, bx - ax, by - ay, x, y) ||
                                   skorn_test::on_line(bx, by, cx - bx, cy - by, x, y) ||
                                   skorn_test::on_line(cx, cy, ax - cx, ay - cy, x, y);
                        },
                        "triangle" + args);
        }
}

// Where both fit, a triangle's lines are the pixels `line` paints.
TEST(Triangles, TheOutlineIsThePensThreeLines) {
    // The offsets reach at most 9 from the pen at (15, 15), so all corners stay on the 30 x 30
    // canvas and the pen can really travel to them.
    const int cases[][4] = {{9, 2, 3, 8}, {-6, 4, 5, 7}, {5, -2, -4, -8}, {8, 8, 8, 0}};
    for (const auto& t : cases) {
        canvas a(30, 30), b(30, 30);
        a << move_to(15, 15) << triangle(t[0], t[1], t[2], t[3]);
        // A line starts where the last one left the pen, so corner offsets become steps between
        // corners. For {9, 2, 3, 8} they are (9, 2), (-6, 6) and (-3, -8), which add up to zero
        // and close the triangle.
        b << move_to(15, 15) << line(t[0], t[1]) << line(t[2] - t[0], t[3] - t[1]) << line(-t[2], -t[3]);
        EXPECT_TRUE(same_picture(read(a), read(b))) << t[0] << " " << t[1] << " " << t[2] << " " << t[3];
    }
}

// ---- triangles sharing edges --------------------------------------------------

using corners = std::array<std::pair<int, int>, 3>;

// Both lists must cut up the same area, along different seams, or the comparison of their coverage
// means nothing. Corners are canvas positions, not offsets from a pen.
struct tiling_case {
    const char* name;
    std::vector<corners> one, other;  // two tilings of one shape
};

// GoogleTest finds this by the argument's type and prints the case's name instead of a dump of its
// bytes.
void PrintTo(const tiling_case& c, std::ostream* os) { *os << c.name; }

class Tiling : public ::testing::TestWithParam<tiling_case> {};

// How many of the triangles cover each pixel of a 32 x 32 canvas.
std::vector<int> coverage(const std::vector<corners>& tris) {
    // One counter for each pixel, row after row: pixel (x, y) is at y * 32 + x.
    std::vector<int> count(32 * 32, 0);
    // Taken by value because the corners are rotated in place. Rotating, unlike swapping two,
    // keeps the turning direction. For {5, -6}, {40, 7}, {25, 28} two turns bring (25, 28) to the
    // front. Three turns would restore the first order, so the loop stops there even if no corner
    // is on the canvas.
    for (corners k : tris) {
        // The pen on a corner inside the canvas; the order turns the same way.
        for (int turns = 0; turns < 3 && (k[0].first < 0 || k[0].second < 0 || k[0].first >= 32 || k[0].second >= 32);
             ++turns)
            std::rotate(k.begin(), k.begin() + 1, k.end());
        // Each triangle gets its own canvas. On a shared one a second triangle would paint white
        // over white, and a pixel drawn twice could not be told from one drawn once.
        canvas c(32, 32);
        // fill_triangle takes its two other corners relative to the pen, so the first corner is
        // subtracted from both.
        c << move_to(k[0].first, k[0].second)
          << fill_triangle(k[1].first - k[0].first, k[1].second - k[0].second, k[2].first - k[0].first,
                           k[2].second - k[0].second);
        const picture p = read(c);
        for (std::size_t i = 0; i < p.px.size(); ++i) count[i] += p.px[i] != 0;
    }
    return count;
}

// Each tiling draws no pixel twice, and both cover the same pixels: the
// seams leave no gap either.
TEST_P(Tiling, SharedEdgesAreFilledOnceWithoutGaps) {
    const tiling_case& t = GetParam();
    const std::vector<int> one = coverage(t.one), other = coverage(t.other);
    int covered = 0;
    // A triangle adds at most 1 to a pixel, so a count of 2 means two triangles of one tiling both
    // claimed it. A gap shows in the comparison of the two tilings: a pixel missed on one's seam
    // is normally well inside a triangle of the other.
    for (std::size_t i = 0; i < one.size(); ++i) {
        const int x = static_cast<int>(i % 32), y = static_cast<int>(i / 32);
        EXPECT_LE(one[i], 1) << "(" << x << "," << y << ") drawn twice";
        EXPECT_LE(other[i], 1) << "(" << x << "," << y << ") drawn twice by the other tiling";
        EXPECT_EQ(one[i] != 0, other[i] != 0) << "(" << x << "," << y << ")";
        covered += one[i];
    }
    // Without this, two tilings that drew nothing at all would pass the checks above.
    EXPECT_GT(covered, 0);
}

// Right and bottom edges belong to the neighbour, so the box from (2, 3) to (20, 15) covers
// columns 2 to 19 and rows 3 to 14, 216 pixels, however it is cut. The extra braces are for
// std::array, whose elements sit in an array inside it.
INSTANTIATE_TEST_SUITE_P(
    Table, Tiling,
    ::testing::Values(
        // A box split along either diagonal, and in four round its middle.
        tiling_case{"box_by_its_diagonals",
                    {{{{2, 3}, {20, 3}, {20, 15}}}, {{{2, 3}, {20, 15}, {2, 15}}}},
                    {{{{2, 3}, {20, 3}, {2, 15}}}, {{{20, 3}, {20, 15}, {2, 15}}}}},
        tiling_case{"box_in_four",
                    {{{{2, 3}, {20, 3}, {11, 9}}},
                     {{{20, 3}, {20, 15}, {11, 9}}},
                     {{{20, 15}, {2, 15}, {11, 9}}},
                     {{{2, 15}, {2, 3}, {11, 9}}}},
                    {{{{2, 3}, {20, 3}, {20, 15}}}, {{{2, 3}, {20, 15}, {2, 15}}}}},
        // A convex hexagon: a fan from its middle, a fan from a corner.
        tiling_case{"hexagon_fans",
                    {{{{16, 2}, {28, 9}, {15, 14}}},
                     {{{28, 9}, {27, 24}, {15, 14}}},
                     {{{27, 24}, {14, 30}, {15, 14}}},
                     {{{14, 30}, {3, 22}, {15, 14}}},
                     {{{3, 22}, {5, 6}, {15, 14}}},
                     {{{5, 6}, {16, 2}, {15, 14}}}},
                    {{{{16, 2}, {28, 9}, {27, 24}}},
                     {{{16, 2}, {27, 24}, {14, 30}}},
                     {{{16, 2}, {14, 30}, {3, 22}}},
                     {{{16, 2}, {3, 22}, {5, 6}}}}},
        // A diamond cut across (a level edge shared) and down (an upright one).
        tiling_case{"diamond_across_and_down",
                    {{{{11, 2}, {20, 10}, {2, 10}}}, {{{2, 10}, {20, 10}, {11, 18}}}},
                    {{{{11, 2}, {11, 18}, {2, 10}}}, {{{11, 2}, {20, 10}, {11, 18}}}}},
        // Thin slivers and steep edges, corners off the canvas.
        tiling_case{"quad_with_corners_outside",
                    {{{{5, -6}, {40, 7}, {25, 28}}}, {{{5, -6}, {25, 28}, {3, 25}}}},
                    {{{{5, -6}, {40, 7}, {3, 25}}}, {{{40, 7}, {25, 28}, {3, 25}}}}},
        tiling_case{"slivers",
                    {{{{0, 0}, {31, 1}, {30, 2}}}, {{{0, 0}, {30, 2}, {1, 31}}}},
                    {{{{0, 0}, {31, 1}, {1, 31}}}, {{{31, 1}, {30, 2}, {1, 31}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reading a pixel ------------------------------------------------------

TEST(Pixel, ReadsTheColourInsideAndMinusOneOutside) {
    canvas c(5, 4);
    c << move_to(1, 2) << color(0x12, 0x34, 0x56) << dot << move_to(4, 3) << color(255, 255, 255) << dot;
    // Red is the high byte of the three and blue the low one. Colours therefore run from 0 to
    // 0xFFFFFF, which leaves -1 free to mean outside.
    EXPECT_EQ(c.pixel(1, 2), 0x123456);
    EXPECT_EQ(c.pixel(4, 3), 0xFFFFFF);
    EXPECT_EQ(c.pixel(0, 0), 0);
    // Each side is tried just past its last pixel. x = 5 must be refused by its own column check:
    // in a block five pixels wide, index 5 would be the pixel (0, 1).
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {INT_MIN, 0}, {INT_MAX, INT_MAX}};
    for (auto [x, y] : outside) EXPECT_EQ(c.pixel(x, y), -1) << x << "," << y;
    // A default canvas has no pixels, so even (0, 0) is outside it.
    EXPECT_EQ(canvas().pixel(0, 0), -1);
}

TEST(Pixel, LeavesOutTheTopByte) {
    canvas c(2, 1);
    // The word is written directly because drawing with a colour sets just the three colour bytes.
    // Returned whole as an int, 0xFF123456 would be negative and easily taken for the outside
    // answer.
    skorn_test::put_word(c, 1, 0, 0xFF123456u);
    EXPECT_EQ(c.pixel(1, 0), 0x123456);
}

TEST(Pixel, ReadsTheWindow) {
    skorn_test::open_window(30, 20);
    gout << move_to(3, 4) << color(1, 2, 3) << fill_circle(1) << refresh;
    EXPECT_EQ(gout.pixel(3, 4), 0x010203);
    // fill_circle(1) at (3, 4) covers columns 2 to 4, so 5 is the first black pixel to its right.
    // Reading after the refresh also shows that the frame is still there.
    EXPECT_EQ(gout.pixel(5, 4), 0);
    EXPECT_EQ(gout.pixel(30, 0), -1);
}

// ---- numbers as text ----------------------------------------------------------

enum program_enum { colour_count = -3 };
// Scoped, so it does not turn into an int by itself, and 300 is too large for a char.
enum class level : short { low = 1, high = 300 };

// The values have different types, so each is wrapped in a function that builds the text. The
// constructor is then chosen by the value's own type, which a common field type would have lost.
struct number_case {
    const char* name;
    std::function<text()> make;
    const char* shown;
};

void PrintTo(const number_case& c, std::ostream* os) { *os << c.name; }

class NumberText : public ::testing::TestWithParam<number_case> {};

TEST_P(NumberText, DrawsTheTextStdCoutWouldWrite) {
    const number_case& n = GetParam();
    const text t = n.make();
    EXPECT_EQ(t.str, n.shown);
    canvas a(200, 20), b(200, 20);
    a << move_to(0, 14) << t;
    // The expected drawing is built from a std::string, so it does not depend on the conversion
    // from numbers being tested.
    b << move_to(0, 14) << text(std::string(n.shown));
    EXPECT_TRUE(same_picture(read(a), read(b)));
}

// Floating values follow a stream's default of six significant digits: 100000.0 prints in full,
// while 1e6 needs a seventh digit and becomes 1e+06. The 8-bit integers are the exception to
// std::cout, which would write them as characters; here 200 and -5 are numbers, and a plain char
// such as 'A' stays a character. Negating btn_left yields an int, so -1 takes the ordinary int
// route.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberText,
    ::testing::Values(
        number_case{"int", [] { return text(42); }, "42"},
        number_case{"negative", [] { return text(-7); }, "-7"},
        number_case{"zero", [] { return text(0); }, "0"},
        number_case{"int_min", [] { return text(INT_MIN); }, "-2147483648"},
        number_case{"unsigned_long_long_max", [] { return text(ULLONG_MAX); }, "18446744073709551615"},
        number_case{"long_long_min", [] { return text(LLONG_MIN); }, "-9223372036854775808"},
        number_case{"short", [] { return text(static_cast<short>(-300)); }, "-300"},
        number_case{"uint8_is_a_number", [] { return text(static_cast<std::uint8_t>(200)); }, "200"},
        number_case{"int8_is_a_number", [] { return text(static_cast<std::int8_t>(-5)); }, "-5"},
        number_case{"bool", [] { return text(true); }, "1"},
        number_case{"double", [] { return text(2.5); }, "2.5"},
        number_case{"float", [] { return text(0.1f); }, "0.1"},
        number_case{"six_digits", [] { return text(1.0 / 3); }, "0.333333"},
        number_case{"large_double", [] { return text(1e6); }, "1e+06"},
        number_case{"whole_double", [] { return text(100000.0); }, "100000"},
        number_case{"negative_zero", [] { return text(-0.0); }, "-0"},
        number_case{"infinity", [] { return text(-std::numeric_limits<double>::infinity()); }, "-inf"},
        number_case{"long_double", [] { return text(2.25L); }, "2.25"},
        // Enums are numbers, as std::cout writes them: the library's own, a
        // program's unscoped and scoped ones, whose values a char would cut.
        number_case{"key_code", [] { return text(key_up); }, "65536"},
        number_case{"key_escape", [] { return text(key_escape); }, "27"},
        number_case{"button", [] { return text(btn_left); }, "1"},
        number_case{"negated_button", [] { return text(-btn_left); }, "-1"},
        number_case{"programs_enum", [] { return text(colour_count); }, "-3"},
        number_case{"scoped_enum", [] { return text(level::high); }, "300"},
        number_case{"char_stays_a_character", [] { return text('A'); }, "A"},
        number_case{"string_stays_a_string", [] { return text(std::string("42")); }, "42"},
        number_case{"literal_stays_a_string", [] { return text("x"); }, "x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
