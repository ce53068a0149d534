// Clearing a canvas and rectangles by size, pixel for pixel over whole
// canvases: small pictures of what they draw, then their rule from pens at
// every edge and corner with sizes up to any int.
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "art.hpp"
#include "support.hpp"

using namespace skorn;
using skorn_test::art_case;
using skorn_test::picture;
using skorn_test::same_picture;

namespace {

// Draws on small canvases and compares the result pixel by pixel with a picture reached another
// way: rows of text in a table, a rule worked out here in wide integers, or a second drawing call.
// Outside the window case, a check builds its own canvases, so what one leaves behind can't hide a
// fault in the next. The pen's position is checked beside the pixels, because these calls promise
// to leave it where it was.
constexpr std::uint32_t white = 0xFFFFFF;

// ---- small pictures ---------------------------------------------------------

class Rect : public ::testing::TestWithParam<art_case> {};

// Runs once for each row of the table below, which carries the starting pen, the drawing and the
// expected rows of text.
TEST_P(Rect, DrawsThisPictureAndLeavesThePen) {
    skorn_test::expect_art(GetParam());
}

// A size counts the pen's own pixel: from (1, 1), fill_rect(3, 2) covers columns 1 to 3 and rows 1
// to 2. Rows that use move_to end by going back to their starting pen, or the check that the pen
// stays would fail. A side cut off by the canvas is left open, not redrawn along the edge: rect(5,
// 4) from column 2 has its right side at column 6, outside a canvas five wide. The names become
// part of the test names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Rect,
    ::testing::Values(
        art_case{"fill_down_right_from_the_pen", 1, 1, [](canvas& c) { c << fill_rect(3, 2); },
                 {"......", ".###..", ".###..", "......"}},
        art_case{"fill_negative_goes_left_and_up", 4, 2, [](canvas& c) { c << fill_rect(-3, -2); },
                 {"......", "..###.", "..###.", "......"}},
        art_case{"fill_left_and_down", 4, 1, [](canvas& c) { c << fill_rect(-2, 3); },
                 {"......", "...##.", "...##.", "...##."}},
        art_case{"zero_draws_nothing", 2, 1,
                 [](canvas& c) { c << fill_rect(0, 3) << fill_rect(3, 0) << rect(0, 0) << rect(0, -4); },
                 {"......", "......", "......", "......"}},
        art_case{"one_is_a_line_through_the_pen", 2, 1,
                 [](canvas& c) { c << fill_rect(1, 3) << rect(-3, -1); },
                 {"......", "###...", "..#...", "..#...", "......"}},
        art_case{"one_by_one_is_the_pens_pixel", 2, 1, [](canvas& c) { c << fill_rect(1, 1) << rect(-1, -1); },
                 {"......", "..#...", "......"}},
        art_case{"outline", 1, 1, [](canvas& c) { c << rect(5, 4); },
                 {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
        art_case{"outline_negative", 5, 4, [](canvas& c) { c << rect(-5, -4); },
                 {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
        art_case{"outline_two_wide_is_filled", 1, 0, [](canvas& c) { c << rect(2, 4) << move_to(4, 1) << rect(3, 2) << move_to(1, 0); },
                 {".##....", ".##.###", ".##.###", ".##...."}},
        // A paddle reaching past the bottom edge keeps the part inside.
        art_case{"fill_cut_at_the_bottom", 1, 2, [](canvas& c) { c << fill_rect(2, 5); },
                 {".....", ".....", ".##..", ".##.."}},
        art_case{"fill_cut_at_the_left_and_top", 1, 1, [](canvas& c) { c << fill_rect(-4, -4); },
                 {"##...", "##...", ".....", "....."}},
        art_case{"outline_cut_at_the_right", 2, 0, [](canvas& c) { c << rect(5, 4); },
                 {"..###", "..#..", "..#..", "..###"}},
        art_case{"outline_cut_at_the_left", 2, 0, [](canvas& c) { c << rect(-5, 4); },
                 {"###..", "..#..", "..#..", "###.."}},
        art_case{"outline_cut_at_the_top", 1, 1, [](canvas& c) { c << rect(3, -4); },
                 {".#.#.", ".###.", ".....", "....."}},
        art_case{"outline_cut_at_two_sides", 1, 1, [](canvas& c) { c << rect(-5, 9); },
                 {".....", "##...", ".#...", ".#..."}},
        // The pen is a corner, so its row and column are on the rim.
        art_case{"huge_outline_is_the_pens_row_and_column", 2, 1, [](canvas& c) { c << rect(INT_MIN, INT_MIN); },
                 {"..#..", "###..", "....."}},
        art_case{"huge_fill_covers_from_the_pen", 2, 1,
                 [](canvas& c) { c << fill_rect(INT_MAX, INT_MAX) << move_to(0, 0) << rect(INT_MAX, INT_MAX) << move_to(2, 1);
                 },
                 {"#####", "#.###", "#.###"}},
        art_case{"huge_negative_fill_covers_to_the_pen", 2, 1, [](canvas& c) { c << fill_rect(INT_MIN, INT_MIN); },
                 {"###..", "###..", "....."}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the rule over whole canvases ---------------------------------------------

// Whether (x, y) is among the |n| pixels along n from the pen's p (any int).
bool covers(long long p, long long n, long long at) { return n > 0 ? at >= p && at < p + n : at <= p && at > p + n; }

// A plain TEST, so it runs once and takes nothing from the Rect fixture, though it shares the
// name.
TEST(Rect, FillAndRimFollowTheirRuleCutAtTheEdges) {
    constexpr int w = 12, h = 9;
    // Sizes lie on both sides of a just-reached edge: from column 11, -12 ends at column 0 and -11
    // at column 1; from row 0, 9 ends on the last row and 10 one past it.
    const int sizes[] = {INT_MIN, -100, -12, -11, -7, -3, -2, -1, 0, 1, 2, 3, 7, 9, 10, 13, 100, INT_MAX};
    const std::pair<int, int> pens[] = {{0, 0}, {11, 8}, {11, 0}, {0, 8}, {5, 4}, {0, 3}, {7, 0}, {11, 5}, {2, 8}};
    for (auto [px, py] : pens)
        for (int rw : sizes)
            for (int rh : sizes) {
                // The first and last column covered, in order whichever way the size points: from
                // 5, a size of 3 gives 5 and 7, and -3 gives 3 and 5. The 1LL makes the sum long
                // long; in int, 11 - 1 + INT_MAX would overflow.
                const long long x0 = rw > 0 ? px : px + 1LL + rw, x1 = rw > 0 ? px - 1LL + rw : px;
                const long long y0 = rh > 0 ? py : py + 1LL + rh, y1 = rh > 0 ? py - 1LL + rh : py;
                picture fill(w, h), rim(w, h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (covers(px, rw, x) && covers(py, rh, y)) {
                            fill.at(x, y) = white;
                            // The rim is looked for inside the covered part, so a size of 0 gives
                            // no rim either. An edge beyond the canvas matches no x or y here,
                            // which leaves that side open.
                            if (x == x0 || x == x1 || y == y0 || y == y1) rim.at(x, y) = white;
                        }
                canvas a(w, h), b(w, h);
                // No colour is set, so these also rely on a new canvas drawing in white.
                a << move_to(px, py) << fill_rect(rw, rh);
                b << move_to(px, py) << rect(rw, rh);
                // Names the failing combination, since thousands pass through the same assertions
                // and the first failure ends the test.
                const std::string call = "(" + std::to_string(rw) + ", " + std::to_string(rh) + ") from (" +
                                         std::to_string(px) + ", " + std::to_string(py) + ")";
                ASSERT_TRUE(same_picture(a, fill)) << "fill_rect" << call;
                ASSERT_TRUE(same_picture(b, rim)) << "rect" << call;
                ASSERT_EQ(std::make_pair(a.x(), a.y()), std::make_pair(px, py)) << call;
                ASSERT_EQ(std::make_pair(b.x(), b.y()), std::make_pair(px, py)) << call;
            }
}

// Where the box fits, fill_rect(w, h) covers what box(w - 1, h - 1) does.
TEST(Rect, FillIsTheBoxOfThatSizeWhereTheBoxFits) {
    for (auto [rw, rh] : {std::pair{4, 3}, std::pair{1, 1}, std::pair{-5, 2}, std::pair{3, -6}, std::pair{-9, -7}}) {
        canvas a(20, 14), b(20, 14);
        a << move_to(9, 7) << fill_rect(rw, rh);
        // box takes the distance to the opposite corner, one less than the size and with the same
        // sign: 4 becomes 3, -5 becomes -4, and 1 becomes 0, the pen's pixel alone.
        b << move_to(9, 7) << box(rw > 0 ? rw - 1 : rw + 1, rh > 0 ? rh - 1 : rh + 1);
        EXPECT_TRUE(same_picture(a, skorn_test::read(b))) << rw << "," << rh;
    }
}

// ---- clearing -----------------------------------------------------------------

struct clear_case {
    const char* name;
    // Does just the clearing; the test sets the pen, the colour and the old drawing beforehand.
    std::function<void(canvas&)> draw;
    // The colour expected afterwards, as 0xRRGGBB: 10, 200, 30 is 0x0AC81E.
    std::uint32_t ground;
};

// GoogleTest finds this through the type's namespace, so it must stay beside clear_case; without
// it a failure would show the parameter as raw bytes.
void PrintTo(const clear_case& c, std::ostream* os) { *os << c.name; }

class Clear : public ::testing::TestWithParam<clear_case> {};

// Every pixel becomes the colour, whatever was drawn before; the pen and the
// drawing colour stay, so a dot after it lands at the old pen in red.
TEST_P(Clear, FillsEveryPixelAndKeepsThePenAndColour) {
    const clear_case& k = GetParam();
    canvas c(13, 7);
    // The blue box reaches from corner to corner, so a pixel the clearing misses shows up blue.
    // Red and the pen at (11, 2) are set last, as the state that has to survive.
    c << color(0, 0, 255) << move_to(0, 0) << box(12, 6) << color(255, 0, 0) << move_to(11, 2);
    k.draw(c);
    // Read before the dot is drawn, so that clearing alone is judged.
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(11, 2));
    c << dot;
    picture want(13, 7, k.ground);
    want.at(11, 2) = 0xFF0000;
    EXPECT_TRUE(same_picture(c, want));
}

// In the low_eight_bits_count row, 257 keeps 1, -1 keeps 255 and INT_MIN keeps 0, giving 0x01FF00.
INSTANTIATE_TEST_SUITE_P(
    Table, Clear,
    ::testing::Values(clear_case{"black_by_default", [](canvas& c) { c << clear(); }, 0},
                      clear_case{"to_a_colour", [](canvas& c) { c << clear(10, 200, 30); }, 0x0AC81E},
                      clear_case{"low_eight_bits_count", [](canvas& c) { c << clear(256 + 1, -1, INT_MIN); }, 0x01FF00},
                      clear_case{"the_last_one_counts", [](canvas& c) { c << clear(1, 2, 3) << clear(4, 5, 6); },
                                 0x040506},
                      clear_case{"as_a_call", [](canvas& c) { c.clear(0, 0, 9); }, 0x000009}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's pixels, and canvases of one row or column; a canvas without
// pixels has nothing to clear.
TEST(Clear, FillsTheWindowAndCanvasesOfAnyShape) {
    // gout draws on the window, so the window is opened at a known size first.
    skorn_test::open_window(37, 23);
    gout << move_to(3, 4) << color(1, 1, 1) << line(30, 15) << clear(70, 80, 90);
    EXPECT_TRUE(same_picture(gout, picture(37, 23, 0x46505A)));
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 40}, std::pair{300, 1}, std::pair{33, 17}}) {
        canvas c(w, h);
        c << clear(255, 255, 255);
        EXPECT_TRUE(same_picture(c, picture(w, h, white))) << w << "x" << h;
    }
    // There is no pixel to compare here: the calls have to return without touching any, even with
    // the largest sizes, and leave the width at 0.
    canvas none;
    none << clear(1, 2, 3) << fill_rect(INT_MAX, INT_MAX) << rect(INT_MIN, INT_MAX);
    EXPECT_EQ(none.width(), 0);
}

}  // namespace
