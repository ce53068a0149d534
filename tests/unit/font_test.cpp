// Properties of the built-in font that hold over every code: what is blank,
// where each kind of glyph stands in the cell, and how accents sit.
#include "font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using skorn::charfaces;
using skorn::charheight;
using skorn::charwidth;

// text.cpp indexes the table by byte and row and needs it while compiling.
static_assert(std::is_same_v<decltype(charfaces), const unsigned (&)[256][17]>);
static_assert(charfaces[65][4] == 0x000F0000u, "the table is built at compile time");  // 65: A

bool ink(int code, int row, int col) { return (charfaces[code][row] >> (4 * col) & 0xFu) != 0; }

struct Extent {
    int top = charheight, bottom = -1, left = charwidth, right = -1;
    bool empty() const { return bottom < 0; }
};

// The ink of `code` within rows first..last.
Extent extent(int code, int first = 0, int last = charheight - 1) {
    Extent e;
    for (int row = first; row <= last; ++row)
        for (int col = 0; col < charwidth; ++col)
            if (ink(code, row, col)) {
                if (e.empty()) e.top = row;
                e.bottom = row;
                e.left = std::min(e.left, col);
                e.right = std::max(e.right, col);
            }
    return e;
}

// The glyph as '#' and '.' rows, so a failure shows what was drawn.
std::string picture(int code) {
    std::string out = "\n";
    for (int row = 0; row < charheight; ++row) {
        for (int col = 0; col < charwidth; ++col) out += ink(code, row, col) ? '#' : '.';
        out += "  " + std::to_string(row) + "\n";
    }
    return out;
}

bool drawn(int code) { return (code >= 33 && code <= 126) || code >= 161; }

TEST(Font, PixelsAreFullOrEmpty) {
    for (int code = 0; code < 256; ++code)
        for (int row = 0; row < charheight; ++row)
            for (int col = 0; col < charwidth; ++col) {
                const unsigned nibble = charfaces[code][row] >> (4 * col) & 0xFu;
                EXPECT_TRUE(nibble == 0 || nibble == 0xF)
                    << "code " << code << " row " << row << " col " << col << " coverage " << nibble;
            }
}

TEST(Font, PrintableCodesDrawAboveRow16AndTheRestAreBlank) {
    for (int code = 0; code < 256; ++code) {
        const Extent e = extent(code);
        if (drawn(code))
            EXPECT_TRUE(!e.empty() && e.bottom <= 15) << "code " << code << picture(code);
        else
            EXPECT_TRUE(e.empty()) << "code " << code << picture(code);
    }
}

TEST(Font, NoTwoGlyphsAlike) {
    auto same = [](int a, int b) {
        for (int row = 0; row < charheight; ++row)
            if (charfaces[a][row] != charfaces[b][row]) return false;
        return true;
    };
    EXPECT_TRUE(same(0xAD, '-')) << "the soft hyphen shows as a hyphen";
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b) {
            if (!drawn(a) || !drawn(b) || (a == '-' && b == 0xAD)) continue;
            EXPECT_FALSE(same(a, b)) << "codes " << a << " and " << b << picture(a);
        }
}

TEST(Font, ReferenceShapes) {
    const struct {
        int code;
        unsigned rows[17];
    } shapes[] = {
        {'A', {0, 0, 0, 0, 0x000F0000, 0x00FFF000, 0x00F0F000, 0x00F0F000, 0x0F000F00, 0x0F000F00, 0x0FFFFF00,
               0xFF000FF0, 0xF00000F0, 0, 0, 0, 0}},
        {'g', {0, 0, 0, 0, 0, 0, 0x0F0FFF00, 0x0FF00FF0, 0x0F0000F0, 0x0F0000F0, 0x0F0000F0, 0x0FF00FF0,
               0x0F0FFF00, 0x0F000000, 0x0FF00F00, 0x00FFF000, 0}},
    };
    for (const auto &s : shapes)
        for (int row = 0; row < charheight; ++row)
            EXPECT_EQ(charfaces[s.code][row], s.rows[row])
                << static_cast<char>(s.code) << " row " << row << picture(s.code);
}

// Where letters stand: ink starts on row `top`, reaches row `baseline`, and
// ends no lower than row `deepest` (a tail or descender).
TEST(Font, LettersStandOnTheirRows) {
    const struct {
        const char *what;
        std::string codes;
        int top, baseline, deepest;
    } groups[] = {
        {"capitals", "ABCDEFGHIJKLMNOPRSTUVWXYZ", 4, 12, 12},
        {"capitals drawn whole", "\xA3\xA5\xD0", 4, 12, 12},  // Ł Ľ Đ
        {"Q with its tail", "Q", 4, 12, 15},
        {"digits", "0123456789", 4, 12, 12},
        {"x-height letters", "acemnorsuvwxz", 6, 12, 12},
        {"ascenders and dotted i", "bdfhikl\xDF\xB3\xB5\xEF\xF0", 4, 12, 12},  // ß ł ľ ď đ
        {"t", "t", 5, 12, 12},
        {"descenders", "gpqy", 6, 15, 15},
        {"j", "j", 4, 15, 15},
    };
    for (const auto &g : groups)
        for (const char c : g.codes) {
            const int code = static_cast<unsigned char>(c);
            const Extent e = extent(code);
            EXPECT_EQ(e.top, g.top) << g.what << ": code " << code << picture(code);
            EXPECT_TRUE(extent(code, g.baseline, g.baseline).bottom == g.baseline && e.bottom <= g.deepest)
                << g.what << ": code " << code << picture(code);
        }
}

// Accented letters, by mark. Marks above capitals (and above ascenders) use
// rows 0..3, above x-height letters rows 2..5; marks below use rows 13..15.
enum class Zone { over_capital, over_small, below };

struct Mark {
    const char *name;
    Zone zone;
    std::vector<std::pair<int, int>> letters;  // {code, base}
};

const std::vector<Mark> &marks() {
    static const std::vector<Mark> all = {
        {"acute", Zone::over_capital,  // Á É Í Ó Ú Ý Ŕ Ĺ Ć Ń Ś Ź ĺ
         {{0xC1, 'A'}, {0xC9, 'E'}, {0xCD, 'I'}, {0xD3, 'O'}, {0xDA, 'U'}, {0xDD, 'Y'}, {0xC0, 'R'},
          {0xC5, 'L'}, {0xC6, 'C'}, {0xD1, 'N'}, {0xA6, 'S'}, {0xAC, 'Z'}, {0xE5, 'l'}}},
        {"acute", Zone::over_small,  // á é í ó ú ý ŕ ć ń ś ź
         {{0xE1, 'a'}, {0xE9, 'e'}, {0xED, 'i'}, {0xF3, 'o'}, {0xFA, 'u'}, {0xFD, 'y'}, {0xE0, 'r'},
          {0xE6, 'c'}, {0xF1, 'n'}, {0xB6, 's'}, {0xBC, 'z'}}},
        {"caron", Zone::over_capital,  // Č Ď Ě Ň Ř Š Ť Ž
         {{0xC8, 'C'}, {0xCF, 'D'}, {0xCC, 'E'}, {0xD2, 'N'}, {0xD8, 'R'}, {0xA9, 'S'}, {0xAB, 'T'}, {0xAE, 'Z'}}},
        {"caron", Zone::over_small,  // č ě ň ř š ž
         {{0xE8, 'c'}, {0xEC, 'e'}, {0xF2, 'n'}, {0xF8, 'r'}, {0xB9, 's'}, {0xBE, 'z'}}},
        {"circumflex", Zone::over_capital, {{0xC2, 'A'}, {0xCE, 'I'}, {0xD4, 'O'}}},  // Â Î Ô
        {"circumflex", Zone::over_small, {{0xE2, 'a'}, {0xEE, 'i'}, {0xF4, 'o'}}},    // â î ô
        {"breve", Zone::over_capital, {{0xC3, 'A'}}},                                 // Ă
        {"breve", Zone::over_small, {{0xE3, 'a'}}},                                   // ă
        {"ring", Zone::over_capital, {{0xD9, 'U'}}},                                  // Ů
        {"ring", Zone::over_small, {{0xF9, 'u'}}},                                    // ů
        {"double acute", Zone::over_capital, {{0xD5, 'O'}, {0xDB, 'U'}}},             // Ő Ű
        {"double acute", Zone::over_small, {{0xF5, 'o'}, {0xFB, 'u'}}},               // ő ű
        {"diaeresis", Zone::over_capital, {{0xC4, 'A'}, {0xCB, 'E'}, {0xD6, 'O'}, {0xDC, 'U'}}},  // Ä Ë Ö Ü
        {"diaeresis", Zone::over_small, {{0xE4, 'a'}, {0xEB, 'e'}, {0xF6, 'o'}, {0xFC, 'u'}}},    // ä ë ö ü
        {"dot above", Zone::over_capital, {{0xAF, 'Z'}}},                                         // Ż
        {"dot above", Zone::over_small, {{0xBF, 'z'}}},                                           // ż
        {"ogonek", Zone::below, {{0xA1, 'A'}, {0xCA, 'E'}, {0xB1, 'a'}, {0xEA, 'e'}}},            // Ą Ę ą ę
        {"cedilla", Zone::below,  // Ç Ş Ţ ç ş ţ
         {{0xC7, 'C'}, {0xAA, 'S'}, {0xDE, 'T'}, {0xE7, 'c'}, {0xBA, 's'}, {0xFE, 't'}}},
    };
    return all;
}

std::pair<int, int> rows_of(Zone zone) {
    switch (zone) {
    case Zone::over_capital: return {0, 3};
    case Zone::over_small: return {2, 5};
    case Zone::below: return {13, 15};
    }
    return {0, -1};
}

// Outside its mark's rows an accented letter is its base; in them it has ink.
// (í and î lose the i's dot, which lies in those rows.)
TEST(Font, AccentedLettersAreTheirBaseAndAMark) {
    for (const Mark &m : marks()) {
        const auto [first, last] = rows_of(m.zone);
        for (const auto &[code, base] : m.letters) {
            for (int row = 0; row < charheight; ++row) {
                if (row >= first && row <= last) continue;
                EXPECT_EQ(charfaces[code][row], charfaces[base][row])
                    << m.name << ": code " << code << " row " << row << picture(code);
            }
            EXPECT_FALSE(extent(code, first, last).empty()) << m.name << ": code " << code << picture(code);
        }
    }
}

// Whether ink on row 13 touches, at least at a corner, ink on the baseline.
bool hangs_from_baseline(int code) {
    for (int col = 0; col < charwidth; ++col)
        for (int above = std::max(col - 1, 0); above <= std::min(col + 1, charwidth - 1); ++above)
            if (ink(code, 13, col) && ink(code, 12, above)) return true;
    return false;
}

// A mark keeps one shape and one height over all its letters. A mark above
// leaves an empty row over the letter and is centred on it to half a pixel;
// a mark below hangs from the letter.
TEST(Font, EachMarkKeepsItsShapeAndPlace) {
    for (const Mark &m : marks()) {
        const int first = rows_of(m.zone).first, last = rows_of(m.zone).second;
        auto shape = [&](int code) {  // the mark's pixels, from its ink's top left corner
            const Extent e = extent(code, first, last);
            std::string s;
            for (int row = e.top; row <= e.bottom; ++row) {
                for (int col = e.left; col <= e.right; ++col) s += ink(code, row, col) ? '#' : '.';
                s += '/';
            }
            return s;
        };
        const int model = m.letters.front().first;
        for (const auto &[code, base] : m.letters) {
            const Extent mark = extent(code, first, last);
            EXPECT_EQ(shape(code), shape(model)) << m.name << ": code " << code << picture(code);
            EXPECT_EQ(mark.top, extent(model, first, last).top) << m.name << ": code " << code << picture(code);
            if (m.zone == Zone::below) {
                EXPECT_TRUE(hangs_from_baseline(code)) << m.name << ": code " << code << picture(code);
                continue;
            }
            EXPECT_TRUE(extent(code, last, last).empty()) << m.name << ": code " << code << picture(code);
            const Extent letter = extent(base, last + 1);
            const int off_centre = (mark.left + mark.right) - (letter.left + letter.right);  // in half pixels
            EXPECT_LE(std::abs(off_centre), 1) << m.name << ": code " << code << picture(code);
        }
    }
}

}  // namespace
