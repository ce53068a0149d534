// Text: where the cells land around the pen, where drawing stops, line
// breaks, blank codes, and the measures.
#include <climits>

#include "support.hpp"

using namespace skorn;
using skorn_test::picture;
using skorn_test::read;
using skorn_test::same_picture;

namespace {

// The colour a canvas draws in when the test sets none. Its top byte is zero, which
// ThePixelsTopByteIsKept relies on to tell painted pixels from its ground.
constexpr std::uint32_t white = 0xFFFFFF;

// The A as a person drew it: rows 4 to 12 of its cell.
const char* const letter_a[] = {
    "....#...", "...###..", "...#.#..", "...#.#..", "..#...#.",
    "..#...#.", "..#####.", ".##...##", ".#.....#",
};

// Paints the A's cell, columns first_col..last_col, with the pen at (x, y).
void expect_a(picture& want, int x, int y, int first_col = 0, int last_col = 7) {
    // The pen stands on row 13 of the cell, so the cell's top is y - 13 and the letter's first
    // inked row is y - 9. Nothing is clipped here: a caller whose letter crosses the right edge
    // must narrow the columns itself, as TheRightEdgeEndsTheText does.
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
    // These three pixels are worked out by hand, so a slip in expect_a's own arithmetic would
    // show. The apex is column 4 of row 4 (10 + 4, 20 - 9), and the feet are columns 1 and 7 of
    // row 12, one row above the pen.
    EXPECT_EQ(want.at(14, 11), white);  // apex
    EXPECT_EQ(want.at(11, 19), white);  // feet
    EXPECT_EQ(want.at(17, 19), white);
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(18, 20));
}

// A string and the width expected for it in pixels, at 8 pixels a cell.
struct measure_case {
    const char* s;
    int width;
};

class Measure : public ::testing::TestWithParam<measure_case> {};

TEST_P(Measure, TheWidthIsThatOfTheWidestLine) {
    // The measure must not depend on the canvas it is asked of, so a default-made one and the
    // screen have to agree.
    EXPECT_EQ(canvas().twidth(GetParam().s), GetParam().width);
    EXPECT_EQ(gout.twidth(GetParam().s), GetParam().width);
}

// The widest line counts, not the last: "ab\n\nc" gives 2 cells, 16 pixels. A trailing break adds
// nothing, and a tab is one cell like any other character, so "\tx" is 16 wide.
INSTANTIATE_TEST_SUITE_P(Table, Measure,
                         ::testing::Values(measure_case{"", 0}, measure_case{"abc", 24}, measure_case{"ab\ncdef", 32},
                                           measure_case{"abc\n", 24}, measure_case{"\n\n", 0},
                                           measure_case{"\tx", 16}, measure_case{"ab\n\nc", 16}));

TEST(Text, AscentAndDescentAreTheSameOnEveryCanvas) {
    const canvas none, small(5, 5);
    // The cast gives the braced list one element type; without it the pointers differ in type and
    // the list can't be deduced.
    for (const canvas* c : {static_cast<const canvas*>(&gout), &none, &small}) {
        EXPECT_EQ(c->cascent(), 13);
        EXPECT_EQ(c->cdescent(), 4);
    }
}

// ---- where drawing is refused or stops ---------------------------------------------

struct limit_case {
    // One canvas size, one pen position and what must come of writing s there. When drawn is false
    // the picture must stay blank.
    const char* name;
    int w, h, x, y;
    const char* s;
    bool drawn;   // whether the A appears at (x, y)
    int pen_x, pen_y;
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

class Limits : public ::testing::TestWithParam<limit_case> {};

// At scale 1 a line is drawn whole or not at all from top to bottom: row y - 13 and row y + 4 must
// both exist. A refused text leaves the pen where it was.
TEST_P(Limits, TextThatDoesNotFitIsNotDrawn) {
    const limit_case& l = GetParam();
    canvas c(l.w, l.h);
    c << move_to(l.x, l.y) << text(l.s);
    picture want(l.w, l.h);
    if (l.drawn) expect_a(want, l.x, l.y);
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(l.pen_x, l.pen_y));
}

// With 40 rows, a pen on 35 needs row 39, the last one, and a pen on 36 needs row 40, which is not
// there. In the line break case the check comes before the break is taken: row 29 would have had
// room for the A, yet the pen stays on row 12.
INSTANTIATE_TEST_SUITE_P(
    Table, Limits,
    ::testing::Values(limit_case{"row_12_is_too_high", 30, 40, 5, 12, "A", false, 5, 12},
                      limit_case{"row_13_puts_the_cell_top_on_row_0", 30, 40, 5, 13, "A", true, 13, 13},
                      limit_case{"height_minus_4_is_too_low", 30, 40, 5, 36, "A", false, 5, 36},
                      limit_case{"height_minus_5_fits", 30, 40, 5, 35, "A", true, 13, 35},
                      limit_case{"too_high_with_a_line_break", 30, 40, 5, 12, "\nA", false, 5, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// The edge cuts a letter by columns instead of refusing it. From column 97 of 100 the A shows its
// columns 0 to 2, then the pen, which would go to 105, rests on the last column, 99. The B and the
// line after it are not drawn.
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
    // The reference is drawn one character at a time, with the pen set before each, so it relies
    // on neither the pen's advance nor line breaks, which are what the callers test.
    canvas c(w, h);
    for (auto [ch, x, y] : cells) c << move_to(x, y) << text(ch);
    return read(c);
}

TEST(Text, ALineBreakReturnsToTheStartingColumnOneCellLower) {
    // The second line's pen is on 20 + 17 = 37, and 37 + 4 = 41 is the last row of 42, so this is
    // the lowest canvas on which both lines are drawn.
    canvas c(60, 42);
    c << move_to(10, 20) << text("ab\ncd");
    EXPECT_TRUE(same_picture(c, letters_at(60, 42, {{'a', 10, 20}, {'b', 18, 20}, {'c', 10, 37}, {'d', 18, 37}})));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(26, 37));
}

TEST(Text, ABreakPastTheBottomEndsTheTextAfterTheLastCharacter) {
    canvas c(60, 36);  // row 37 does not exist
    c << move_to(10, 20) << text("ab\ncd");
    EXPECT_TRUE(same_picture(c, letters_at(60, 36, {{'a', 10, 20}, {'b', 18, 20}})));
    // The break is not taken at all, so the pen stays behind the b, at 10 + 2 * 8. The next test
    // has the other outcome, where the pen's new row exists but the cell doesn't fit.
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
    // A C string, a single character and a std::string take the same path along the line: four
    // cells from column 2 end at 34.
    c << move_to(2, 20) << text("ab") << text('c') << text(std::string("d"));
    canvas d(80, 30);
    d << move_to(2, 20) << text("abcd");
    EXPECT_TRUE(same_picture(c, read(d)));
    EXPECT_EQ(c.x(), 34);
}

TEST(Text, ANullPointerWritesNothing) {
    const char* none = nullptr;  // a learner's pointer not yet set
    canvas c(40, 30);
    // The text after the null one must start at column 2 as if nothing had been written, and must
    // still be drawn: a null pointer neither moves the pen nor stops the output.
    c << move_to(2, 20) << text(none) << text("a");
    canvas d(40, 30);
    d << move_to(2, 20) << text("a");
    EXPECT_TRUE(same_picture(c, read(d)));
    EXPECT_EQ(c.x(), 10);
}


// ---- UTF-8 -------------------------------------------------------------------------------

// The replacement mark as a person drew it: rows 2 to 13 of its cell.
const char* const mark_rows[] = {
    "#######.", "#######.", "##...##.", "#.###.#.", "#####.#.", "####.##.",
    "###.###.", "###.###.", "#######.", "###.###.", "#######.", "#######.",
};

// Outside 0 to 255, so it can't be taken for a byte's code.
constexpr int mark = -1;  // in a list of cells: the replacement mark

// What a row of cells draws with the pen at (x, y): each byte cell drawn on
// its own (a single byte is never UTF-8, so it is the glyph of that code).
picture cells_at(int w, int h, int x, int y, const std::vector<int>& cells) {
    canvas c(w, h);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The column is computed from the index instead of being read back from the pen, so a
        // wrong advance in the tested text can't be hidden by the same error here.
        const int at = x + 8 * static_cast<int>(i);
        if (cells[i] != mark) {
            c << move_to(at, y) << text(static_cast<char>(cells[i]));
            continue;
        }
        // The mark is painted pixel by pixel from the hand-drawn rows, since no single byte draws
        // it. Its first inked row is row 2 of the cell, hence y - 13 + 2.
        for (int r = 0; r < 12; ++r)
            for (int k = 0; k < 8; ++k)
                if (mark_rows[r][k] == '#') skorn_test::put_word(c, at + k, y - 13 + 2 + r, white);
    }
    return read(c);
}

// A byte string and the cells it must become. A cell is either the code of one glyph or mark; the
// length of the list also gives the expected width and pen advance.
struct utf8_case {
    const char* name;
    std::string bytes;
    std::vector<int> cells;  // what they draw, cell by cell
};

void PrintTo(const utf8_case& c, std::ostream* os) { *os << c.name; }

class Utf8 : public ::testing::TestWithParam<utf8_case> {};

TEST_P(Utf8, EachLetterIsOneCellAndEveryOtherByteItsOwnCode) {
    const utf8_case& u = GetParam();
    // Eight columns more than the text needs from column 4, so the right edge never ends it: four
    // cells make a canvas 44 wide and leave the pen on 36.
    const int w = 8 * static_cast<int>(u.cells.size()) + 12;
    canvas c(w, 24);
    c << move_to(4, 16) << text(u.bytes);
    EXPECT_TRUE(same_picture(c, cells_at(w, 24, 4, 16, u.cells)));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(4 + 8 * static_cast<int>(u.cells.size()), 16));
    EXPECT_EQ(c.twidth(u.bytes), 8 * static_cast<int>(u.cells.size()));
}

// The codes 0xA0 to 0xFF in order, 96 of them, matching the order of the letters in the
// every_latin2_letter case. The counter is an int because an 8-bit one would wrap at 0xFF and the
// loop would not end.
std::vector<int> latin2_codes() {
    std::vector<int> v;
    for (int code = 0xA0; code <= 0xFF; ++code) v.push_back(code);
    return v;
}

// A well-formed sequence takes one cell: its glyph, or the mark when the font has none. In a
// malformed one the bytes stand for their own codes, and reading goes on at the next byte: e2 82
// c3 a9 gives E2, 82, and then c3 a9 still reads as the letter E9. The literal "\xe1" "bra" is
// split because a hex escape takes in every hex digit that follows, the b included.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8,
    ::testing::Values(
        utf8_case{"ascii", "Ab1~", {'A', 'b', '1', '~'}},
        utf8_case{"accented_words", "Győző ŠŽ ąę", {'G', 'y', 0xF5, 'z', 0xF5, ' ', 0xA9, 0xAE, ' ', 0xB1, 0xEA}},
        // Every letter from code 160 up, as UTF-8 (written out by iconv from ISO-8859-2).
        utf8_case{"every_latin2_letter", "\xc2\xa0\xc4\x84\xcb\x98\xc5\x81\xc2\xa4\xc4\xbd\xc5\x9a\xc2\xa7\xc2\xa8\xc5\xa0\xc5\x9e\xc5\xa4\xc5\xb9\xc2\xad\xc5\xbd\xc5\xbb\xc2\xb0\xc4\x85\xcb\x9b\xc5\x82\xc2\xb4\xc4\xbe\xc5\x9b\xcb\x87\xc2\xb8\xc5\xa1\xc5\x9f\xc5\xa5\xc5\xba\xcb\x9d\xc5\xbe\xc5\xbc\xc5\x94\xc3\x81\xc3\x82\xc4\x82\xc3\x84\xc4\xb9\xc4\x86\xc3\x87\xc4\x8c\xc3\x89\xc4\x98\xc3\x8b\xc4\x9a\xc3\x8d\xc3\x8e\xc4\x8e\xc4\x90\xc5\x83\xc5\x87\xc3\x93\xc3\x94\xc5\x90\xc3\x96\xc3\x97\xc5\x98\xc5\xae\xc3\x9a\xc5\xb0\xc3\x9c\xc3\x9d\xc5\xa2\xc3\x9f\xc5\x95\xc3\xa1\xc3\xa2\xc4\x83\xc3\xa4\xc4\xba\xc4\x87\xc3\xa7\xc4\x8d\xc3\xa9\xc4\x99\xc3\xab\xc4\x9b\xc3\xad\xc3\xae\xc4\x8f\xc4\x91\xc5\x84\xc5\x88\xc3\xb3\xc3\xb4\xc5\x91\xc3\xb6\xc3\xb7\xc5\x99\xc5\xaf\xc3\xba\xc5\xb1\xc3\xbc\xc3\xbd\xc5\xa3\xcb\x99", latin2_codes()},
        utf8_case{"nbsp_and_a_c1_control_are_their_codes", "\xc2\xa0\xc2\x85", {0xA0, 0x85}},
        utf8_case{"two_bytes_not_in_the_font", "\xd0\xb6\xc3\xb1", {mark, mark}},  // ж ñ
        utf8_case{"three_bytes_not_in_the_font", "\xe2\x82\xac", {mark}},          // €
        utf8_case{"four_bytes_not_in_the_font", "\xf0\x9f\x98\x80", {mark}},
        utf8_case{"the_last_letter", "\xf4\x8f\xbf\xbf", {mark}},
        utf8_case{"a_lone_byte", "\xf5", {0xF5}},
        utf8_case{"a_lead_at_the_end", "a\xc5", {'a', 0xC5}},
        utf8_case{"three_bytes_cut_by_the_end", "\xe2\x82", {0xE2, 0x82}},
        utf8_case{"four_bytes_cut_by_the_end", "\xf0\x9f\x98", {0xF0, 0x9F, 0x98}},
        utf8_case{"a_lead_before_a_letter", "\xe1" "bra", {0xE1, 'b', 'r', 'a'}},
        utf8_case{"cut_by_a_lead", "\xe2\x82\xc3\xa9", {0xE2, 0x82, 0xE9}},
        utf8_case{"stray_continuations", "\x80\xbf", {0x80, 0xBF}},
        utf8_case{"overlong_two_bytes", "\xc0\xaf\xc1\xbf", {0xC0, 0xAF, 0xC1, 0xBF}},
        utf8_case{"overlong_three_bytes", "\xe0\x9f\xbf", {0xE0, 0x9F, 0xBF}},
        utf8_case{"overlong_four_bytes", "\xf0\x8f\xbf\xbf", {0xF0, 0x8F, 0xBF, 0xBF}},
        utf8_case{"a_surrogate", "\xed\xa0\x80", {0xED, 0xA0, 0x80}},
        utf8_case{"past_the_last_letter", "\xf4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},
        utf8_case{"no_lead_at_all", "\xf8\x88\x80\x80\xfe\xff", {0xF8, 0x88, 0x80, 0x80, 0xFE, 0xFF}},
        utf8_case{"mixed", "x\xc3\xa9\xe9\xe2\x82\xac\xedy", {'x', 0xE9, 0xE9, mark, 0xED, 'y'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text, UTF8LettersOnSeveralLinesAreMeasuredByTheirCells) {
    // The middle line is three letters in six bytes: 24 pixels by cells, where counting bytes
    // would give 48.
    EXPECT_EQ(canvas().twidth("ab\n\xc5\x91\xc5\x91\xc5\x91\n\xe2\x82\xac"), 24);
    canvas c(40, 42);
    c << move_to(2, 16) << text("\xc5\x91\n\xe2\x82\xac");
    canvas d(40, 42);
    // Byte F5 is the glyph of the first line's letter. The second line is 16 + 17 = 33, and code 1
    // is blank, so the mark has to be added below.
    d << move_to(2, 16) << text("\xf5") << move_to(2, 33) << text("\x01");
    picture want = read(d);
    const picture marked = cells_at(40, 42, 2, 33, {mark});
    // The two pictures ink different cells, so OR joins them without mixing colours.
    for (std::size_t i = 0; i < want.px.size(); ++i) want.px[i] |= marked.px[i];
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(10, 33));
}


// ---- scaled text ---------------------------------------------------------------------------

// Text at scale k as the scale-1 pixels say: the lines drawn at scale 1 in
// the ink colour on a canvas of their own, each pixel they change a k x k
// block around the pen (px, py) of a w x h picture on `ground`, whatever
// falls outside left out.
const color ink(250, 200, 10);

// Scaling is checked against the scale 1 drawing and not against a second set of glyphs, so this
// holds only as far as the scale 1 tests do. The string passed must be just the part that is
// drawn, since the edge rules of the w x h canvas are not applied here.
picture scaled_reference(const std::string& s, int k, int w, int h, int px, int py, std::uint32_t ground) {
    int lines = 1;
    for (char ch : s) lines += ch == '\n';
    // The extra column and row keep the scale 1 limits away. For two lines sh is 35: the second
    // pen is on row 30 and needs row 34, the last one.
    const int sw = canvas().twidth(s) + 1, sh = 17 * lines + 1;  // the scale-1 text stops short of any edge
    canvas small(sw, sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) skorn_test::put_word(small, x, y, ground);
    small << ink << move_to(0, 13) << text(s);
    const picture one = read(small);
    picture want(w, h, ground);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // A pixel still equal to the ground was not inked. This needs an ink that differs from
            // the ground in its lower three bytes, as the top byte is kept under text.
            if (one.at(x, y) == ground) continue;
            for (long long by = 0; by < k; ++by)
                for (long long bx = 0; bx < k; ++bx) {
                    // Block (x, y) starts at px + x * k and py - 13 * k + y * k, in 64 bits so
                    // that the products don't wrap. With k = 2 and py = 30, cell row 4 covers rows
                    // 12 and 13.
                    const long long wx = px + static_cast<long long>(x) * k + bx;
                    const long long wy = py - 13LL * k + static_cast<long long>(y) * k + by;
                    if (wx >= 0 && wy >= 0 && wx < w && wy < h) want.at(int(wx), int(wy)) = one.at(x, y);
                }
        }
    return want;
}

// One text at scale k. The field drawn is stated by hand because the reference doesn't know where
// the text ends; a letter that is only partly visible belongs to it.
struct scaled_case {
    const char* name;
    int k, w, h, x, y;
    std::string s;
    std::string drawn;  // the part of s that is drawn
    int pen_x, pen_y;
};

void PrintTo(const scaled_case& c, std::ostream* os) { *os << c.name; }

class Scaled : public ::testing::TestWithParam<scaled_case> {};

TEST_P(Scaled, EachFontPixelIsABlockCutAtTheEdges) {
    const scaled_case& t = GetParam();
    const std::uint32_t ground = 0xAB123456u;  // the top byte stays under text
    canvas c(t.w, t.h);
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) skorn_test::put_word(c, x, y, ground);
    c << ink << text_scale(t.k) << move_to(t.x, t.y) << text(t.s);
    const picture want = scaled_reference(t.drawn, t.k, t.w, t.h, t.x, t.y, ground);
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(t.pen_x, t.pen_y));
}

// Above scale 1 letters are cut at the top and bottom instead of refused. At scale 2 a cell is 16
// by 34: from column 20 of 40 the B starts at 36 and is drawn cut, while from 24 the A ends
// exactly at 40 and the B is left out. A break from row 30 leads to 64, past 50 rows, and is not
// taken; from row 10 it leads to 44 and the line is drawn cut.
INSTANTIATE_TEST_SUITE_P(
    Table, Scaled,
    ::testing::Values(scaled_case{"two", 2, 60, 50, 3, 30, "Ag", "Ag", 35, 30},
                      scaled_case{"three_with_accents_and_the_mark", 3, 110, 60, 1, 40, "Ő\xe2\x82\xac\xf5",
                                  "Ő\xe2\x82\xac\xf5", 73, 40},
                      scaled_case{"a_line_break_is_k_cells_lower", 2, 50, 90, 5, 26, "ab\ncd", "ab\ncd", 37, 60},
                      scaled_case{"cut_at_the_top", 3, 40, 40, 2, 12, "Ey", "Ey", 39, 12},
                      scaled_case{"cut_at_the_bottom", 2, 40, 30, 4, 28, "gj", "gj", 36, 28},
                      scaled_case{"cut_at_the_right_the_pen_on_the_last_column", 2, 40, 40, 20, 30, "AB\nC", "AB", 39, 30},
                      scaled_case{"cut_in_the_corner", 4, 30, 30, 10, 2, "W", "W", 29, 2},
                      scaled_case{"a_cell_ending_on_the_edge_ends_the_text", 2, 40, 40, 24, 30, "AB", "A", 39, 30},
                      scaled_case{"a_break_past_the_bottom_ends_the_text", 2, 60, 50, 4, 30, "ab\ncd", "ab", 36, 30},
                      scaled_case{"a_break_onto_the_bottom_rows_draws_cut", 2, 60, 50, 4, 10, "ab\ncd", "ab\ncd", 36, 44}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text, AScaleBelowOneIsRefusedAndKeepsTheScale) {
    canvas c(10, 10);
    EXPECT_TRUE(c.set_text_scale(3));
    // Both ways of setting the scale are tried after the accepted 3. The measures below show that
    // 3 is still in force: 2 cells of 24, then 13 * 3 and 4 * 3.
    for (int k : {0, -1, INT_MIN}) {
        EXPECT_FALSE(c.set_text_scale(k));
        c << text_scale(k);
    }
    EXPECT_EQ(c.twidth("ab\nc"), 48);
    EXPECT_EQ(c.cascent(), 39);
    EXPECT_EQ(c.cdescent(), 12);
}

TEST(Text, AHugeScaleOverflowsNothing) {
    canvas c(30, 30);
    c << text_scale(INT_MAX);
    // The true values, such as 8 * INT_MAX, don't fit an int, so the measures stop at INT_MAX.
    EXPECT_EQ(c.twidth("a"), INT_MAX);
    EXPECT_EQ(c.cascent(), INT_MAX);
    EXPECT_EQ(c.cdescent(), INT_MAX);
    // The mark's rows 12 and 13 are ink from column 0: blocks that cover
    // everything right of the pen, above it and below it.
    c << move_to(10, 20) << text("\xe2\x82\xac" "A\nB");
    picture want(30, 30);
    // Row 12 of the mark covers the k rows above the pen and row 13 the k rows from the pen down;
    // both start at the pen's column, so columns 10 to 29 are filled from top to bottom. The pen
    // then rests on the last column, and neither the A nor the break has any effect.
    want.fill(10, 0, 29, 29, white);
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(29, 20));
}

TEST(Text, CopiesTakeTheScaleWithTheColour) {
    canvas c(20, 20);
    c << text_scale(2);
    const canvas copy(c);
    canvas assigned(5, 5);
    assigned = c;
    skorn_test::open_window(20, 20);
    gout = c;
    for (const canvas* d : {&copy, static_cast<const canvas*>(&assigned), static_cast<const canvas*>(&gout)}) {
        EXPECT_EQ(d->twidth("abc"), 48);
        EXPECT_EQ(d->cascent(), 26);
    }
    // Changing the source afterwards shows that the copy holds a scale of its own.
    c << text_scale(1);
    EXPECT_EQ(copy.twidth("abc"), 48);  // each copy keeps its own
}

// ---- blank codes and the pixels' top byte -------------------------------------------------

TEST(Text, BlankCodesChangeNothingAndTakeACellEach) {
    // 32 codes up to the space, without the line break, and 34 from 127 to 160: 66 cells, or 528
    // pixels, short of the 600 columns. None of these bytes can lead a UTF-8 sequence, so they
    // don't join up. Code 0 is among them, so the text must go by the string's length and not end
    // at a zero byte.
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
    // expect_a paints plain white, which is then replaced by the ink with the ground's top byte.
    // The ground itself is not white, so just the letter's pixels change.
    for (auto& p : want.px)
        if (p == white) p = 0xAB010203u;
    EXPECT_TRUE(same_picture(c, want));
}

TEST(Text, OnTheScreenToo) {
    skorn_test::open_window(40, 40);
    // The black box gives the window the blank ground that the reference starts from; the colour
    // must then go back to white, or the A would be black on black.
    gout << color(0, 0, 0) << move_to(0, 0) << box(39, 39) << color(255, 255, 255) << move_to(10, 20) << text("A");
    picture want(40, 40);
    expect_a(want, 10, 20);
    EXPECT_TRUE(same_picture(gout, want));
}

}  // namespace
