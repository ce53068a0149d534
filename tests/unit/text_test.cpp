// Text: where the cells land around the pen, where drawing stops, line
// breaks, blank codes, and the measures.
#include "support.hpp"

using namespace skorn;
using skorn_test::picture;
using skorn_test::read;
using skorn_test::same_picture;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

// The A as a person drew it: rows 4 to 12 of its cell.
const char* const letter_a[] = {
    "....#...", "...###..", "...#.#..", "...#.#..", "..#...#.",
    "..#...#.", "..#####.", ".##...##", ".#.....#",
};

// Paints the A's cell, columns first_col..last_col, with the pen at (x, y).
void expect_a(picture& want, int x, int y, int first_col = 0, int last_col = 7) {
    for (int r = 0; r < 9; ++r)
        for (int c = first_col; c <= last_col; ++c)
            if (letter_a[r][c] == '#') want.at(x + c, y - 13 + 4 + r) = white;
}

TEST(Text, TheAStandsOnTheRowAboveThePen) {
    canvas c(40, 40);
    c << move_to(10, 20) << text("A");
    picture want(40, 40);
    expect_a(want, 10, 20);
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(want.at(14, 11), white);  // apex
    EXPECT_EQ(want.at(11, 19), white);  // feet
    EXPECT_EQ(want.at(17, 19), white);
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(18, 20));
}

struct measure_case {
    const char* s;
    int width;
};

class Measure : public ::testing::TestWithParam<measure_case> {};

TEST_P(Measure, TheWidthIsThatOfTheWidestLine) {
    EXPECT_EQ(canvas().twidth(GetParam().s), GetParam().width);
    EXPECT_EQ(gout.twidth(GetParam().s), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Table, Measure,
                         ::testing::Values(measure_case{"", 0}, measure_case{"abc", 24}, measure_case{"ab\ncdef", 32},
                                           measure_case{"abc\n", 24}, measure_case{"\n\n", 0},
                                           measure_case{"\tx", 16}, measure_case{"ab\n\nc", 16}));

TEST(Text, AscentAndDescentAreTheSameOnEveryCanvas) {
    const canvas none, small(5, 5);
    for (const canvas* c : {static_cast<const canvas*>(&gout), &none, &small}) {
        EXPECT_EQ(c->cascent(), 13);
        EXPECT_EQ(c->cdescent(), 4);
    }
}

// ---- where drawing is refused or stops ---------------------------------------------

struct limit_case {
    const char* name;
    int w, h, x, y;
    const char* s;
    bool drawn;   // whether the A appears at (x, y)
    int pen_x, pen_y;
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

class Limits : public ::testing::TestWithParam<limit_case> {};

TEST_P(Limits, TextThatDoesNotFitIsNotDrawn) {
    const limit_case& l = GetParam();
    canvas c(l.w, l.h);
    c << move_to(l.x, l.y) << text(l.s);
    picture want(l.w, l.h);
    if (l.drawn) expect_a(want, l.x, l.y);
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(l.pen_x, l.pen_y));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Limits,
    ::testing::Values(limit_case{"row_12_is_too_high", 30, 40, 5, 12, "A", false, 5, 12},
                      limit_case{"row_13_puts_the_cell_top_on_row_0", 30, 40, 5, 13, "A", true, 13, 13},
                      limit_case{"height_minus_4_is_too_low", 30, 40, 5, 36, "A", false, 5, 36},
                      limit_case{"height_minus_5_fits", 30, 40, 5, 35, "A", true, 13, 35},
                      limit_case{"too_high_with_a_line_break", 30, 40, 5, 12, "\nA", false, 5, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text, TheRightEdgeEndsTheText) {
    canvas c(100, 30);
    c << move_to(97, 20) << text("AB\nA");
    picture want(100, 30);
    expect_a(want, 97, 20, 0, 2);
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(99, 20));
}

// ---- line breaks ---------------------------------------------------------------------

picture letters_at(int w, int h, std::initializer_list<std::tuple<char, int, int>> cells) {
    canvas c(w, h);
    for (auto [ch, x, y] : cells) c << move_to(x, y) << text(ch);
    return read(c);
}

TEST(Text, ALineBreakReturnsToTheStartingColumnOneCellLower) {
    canvas c(60, 42);
    c << move_to(10, 20) << text("ab\ncd");
    EXPECT_TRUE(same_picture(c, letters_at(60, 42, {{'a', 10, 20}, {'b', 18, 20}, {'c', 10, 37}, {'d', 18, 37}})));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(26, 37));
}

TEST(Text, ABreakPastTheBottomEndsTheTextAfterTheLastCharacter) {
    canvas c(60, 36);  // row 37 does not exist
    c << move_to(10, 20) << text("ab\ncd");
    EXPECT_TRUE(same_picture(c, letters_at(60, 36, {{'a', 10, 20}, {'b', 18, 20}})));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(26, 20));
}

TEST(Text, ABreakOntoARowTooLowForTheCellMovesThePenAndEnds) {
    canvas c(60, 40);  // row 37 exists, but 37 + 4 does not
    c << move_to(10, 20) << text("ab\ncd");
    EXPECT_TRUE(same_picture(c, letters_at(60, 40, {{'a', 10, 20}, {'b', 18, 20}})));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(10, 37));
}

TEST(Text, ConsecutiveTextsContinueOneLine) {
    canvas c(80, 30);
    c << move_to(2, 20) << text("ab") << text('c') << text(std::string("d"));
    canvas d(80, 30);
    d << move_to(2, 20) << text("abcd");
    EXPECT_TRUE(same_picture(c, read(d)));
    EXPECT_EQ(c.x(), 34);
}

TEST(Text, ANullPointerWritesNothing) {
    const char* none = nullptr;  // a learner's pointer not yet set
    canvas c(40, 30);
    c << move_to(2, 20) << text(none) << text("a");
    canvas d(40, 30);
    d << move_to(2, 20) << text("a");
    EXPECT_TRUE(same_picture(c, read(d)));
    EXPECT_EQ(c.x(), 10);
}

// ---- blank codes and the pixels' top byte -------------------------------------------------

TEST(Text, BlankCodesChangeNothingAndTakeACellEach) {
    std::string blanks;
    for (int code = 0; code < 256; ++code)
        if (code != '\n' && (code <= 32 || (code >= 127 && code <= 160))) blanks += static_cast<char>(code);
    canvas c(600, 20);
    c << move_to(0, 14) << text(blanks);
    EXPECT_TRUE(same_picture(c, picture(600, 20)));
    EXPECT_EQ(c.x(), 8 * static_cast<int>(blanks.size()));
}

TEST(Text, ThePixelsTopByteIsKept) {
    canvas c(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) skorn_test::put_word(c, x, y, 0xAB000000u | 0x123456u);
    c << color(1, 2, 3) << move_to(2, 15) << text("A");
    picture want(20, 20, 0xAB123456u);
    expect_a(want, 2, 15);
    for (auto& p : want.px)
        if (p == white) p = 0xAB010203u;
    EXPECT_TRUE(same_picture(c, want));
}

TEST(Text, OnTheScreenToo) {
    skorn_test::open_window(40, 40);
    gout << color(0, 0, 0) << move_to(0, 0) << box(39, 39) << color(255, 255, 255) << move_to(10, 20) << text("A");
    picture want(40, 40);
    expect_a(want, 10, 20);
    EXPECT_TRUE(same_picture(gout, want));
}

}  // namespace
