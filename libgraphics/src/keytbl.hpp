// keytbl.hpp - how SDL 1.2's key symbols become the library's key codes.
//
// Two tables of (key, value) rows, sorted by key for the binary search
// findkey(). Internal to the library: only input.cpp and the tests read it.
// Both backends hand over SDL 1.2's numbers (keysyms.hpp).
#ifndef SKORN_KEYTBL_HPP
#define SKORN_KEYTBL_HPP

// Tables laid out by hand, a row a line.
// clang-format off

#include "graphics.hpp"
#include "keysyms.hpp"

namespace skorn {
namespace {

using pairptr = const int (*)[2];

// Keys that type no character, by SDL key symbol. Tab, Backspace, Enter,
// Escape and Space are missing on purpose: they come out as the characters
// they type.
constexpr int keysym_tbl[][2] = {
    {keysym::del,        key_delete},
    {keysym::up,         key_up},
    {keysym::down,       key_down},
    {keysym::right,      key_right},
    {keysym::left,       key_left},
    {keysym::insert,     key_insert},
    {keysym::home,       key_home},
    {keysym::end,        key_end},
    {keysym::pageup,     key_pgup},
    {keysym::pagedown,   key_pgdn},
    {keysym::f1,         key_f1},
    {keysym::f2,         key_f2},
    {keysym::f3,         key_f3},
    {keysym::f4,         key_f4},
    {keysym::f5,         key_f5},
    {keysym::f6,         key_f6},
    {keysym::f7,         key_f7},
    {keysym::f8,         key_f8},
    {keysym::f9,         key_f9},
    {keysym::f10,        key_f10},
    {keysym::f11,        key_f11},
    {keysym::f12,        key_f12},
    {keysym::f13,        key_f13},
    {keysym::f14,        key_f14},
    {keysym::f15,        key_f15},
    {keysym::numlock,    key_numl},
    {keysym::capslock,   key_capsl},
    {keysym::scrollock,  key_scrl},
    {keysym::rshift,     key_rshift},
    {keysym::lshift,     key_lshift},
    {keysym::rctrl,      key_rctrl},
    {keysym::lctrl,      key_lctrl},
    {keysym::ralt,       key_ralt},
    {keysym::lalt,       key_lalt},
    {keysym::lsuper,     key_lwin},
    {keysym::rsuper,     key_rwin},
    {keysym::menu,       key_menu},
};
constexpr pairptr keysym_end = keysym_tbl + sizeof keysym_tbl / sizeof keysym_tbl[0];

// Every character of Windows-1250 whose Unicode value is above 255, as
// (Unicode value, code page byte). Below 256 the two agree, so no rows.
constexpr int charcode_tbl[][2] = {
    {0x0102, 195},  // Ă latin capital letter a with breve
    {0x0103, 227},  // ă latin small letter a with breve
    {0x0104, 165},  // Ą latin capital letter a with ogonek
    {0x0105, 185},  // ą latin small letter a with ogonek
    {0x0106, 198},  // Ć latin capital letter c with acute
    {0x0107, 230},  // ć latin small letter c with acute
    {0x010C, 200},  // Č latin capital letter c with caron
    {0x010D, 232},  // č latin small letter c with caron
    {0x010E, 207},  // Ď latin capital letter d with caron
    {0x010F, 239},  // ď latin small letter d with caron
    {0x0110, 208},  // Đ latin capital letter d with stroke
    {0x0111, 240},  // đ latin small letter d with stroke
    {0x0118, 202},  // Ę latin capital letter e with ogonek
    {0x0119, 234},  // ę latin small letter e with ogonek
    {0x011A, 204},  // Ě latin capital letter e with caron
    {0x011B, 236},  // ě latin small letter e with caron
    {0x0139, 197},  // Ĺ latin capital letter l with acute
    {0x013A, 229},  // ĺ latin small letter l with acute
    {0x013D, 188},  // Ľ latin capital letter l with caron
    {0x013E, 190},  // ľ latin small letter l with caron
    {0x0141, 163},  // Ł latin capital letter l with stroke
    {0x0142, 179},  // ł latin small letter l with stroke
    {0x0143, 209},  // Ń latin capital letter n with acute
    {0x0144, 241},  // ń latin small letter n with acute
    {0x0147, 210},  // Ň latin capital letter n with caron
    {0x0148, 242},  // ň latin small letter n with caron
    {0x0150, 213},  // Ő latin capital letter o with double acute
    {0x0151, 245},  // ő latin small letter o with double acute
    {0x0154, 192},  // Ŕ latin capital letter r with acute
    {0x0155, 224},  // ŕ latin small letter r with acute
    {0x0158, 216},  // Ř latin capital letter r with caron
    {0x0159, 248},  // ř latin small letter r with caron
    {0x015A, 140},  // Ś latin capital letter s with acute
    {0x015B, 156},  // ś latin small letter s with acute
    {0x015E, 170},  // Ş latin capital letter s with cedilla
    {0x015F, 186},  // ş latin small letter s with cedilla
    {0x0160, 138},  // Š latin capital letter s with caron
    {0x0161, 154},  // š latin small letter s with caron
    {0x0162, 222},  // Ţ latin capital letter t with cedilla
    {0x0163, 254},  // ţ latin small letter t with cedilla
    {0x0164, 141},  // Ť latin capital letter t with caron
    {0x0165, 157},  // ť latin small letter t with caron
    {0x016E, 217},  // Ů latin capital letter u with ring above
    {0x016F, 249},  // ů latin small letter u with ring above
    {0x0170, 219},  // Ű latin capital letter u with double acute
    {0x0171, 251},  // ű latin small letter u with double acute
    {0x0179, 143},  // Ź latin capital letter z with acute
    {0x017A, 159},  // ź latin small letter z with acute
    {0x017B, 175},  // Ż latin capital letter z with dot above
    {0x017C, 191},  // ż latin small letter z with dot above
    {0x017D, 142},  // Ž latin capital letter z with caron
    {0x017E, 158},  // ž latin small letter z with caron
    {0x02C7, 161},  // ˇ caron
    {0x02D8, 162},  // ˘ breve
    {0x02D9, 255},  // ˙ dot above
    {0x02DB, 178},  // ˛ ogonek
    {0x02DD, 189},  // ˝ double acute accent
    {0x2013, 150},  // – en dash
    {0x2014, 151},  // — em dash
    {0x2018, 145},  // ‘ left single quotation mark
    {0x2019, 146},  // ’ right single quotation mark
    {0x201A, 130},  // ‚ single low-9 quotation mark
    {0x201C, 147},  // “ left double quotation mark
    {0x201D, 148},  // ” right double quotation mark
    {0x201E, 132},  // „ double low-9 quotation mark
    {0x2020, 134},  // † dagger
    {0x2021, 135},  // ‡ double dagger
    {0x2022, 149},  // • bullet
    {0x2026, 133},  // … horizontal ellipsis
    {0x2030, 137},  // ‰ per mille sign
    {0x2039, 139},  // ‹ single left-pointing angle quotation mark
    {0x203A, 155},  // › single right-pointing angle quotation mark
    {0x20AC, 128},  // € euro sign
    {0x2122, 153},  // ™ trade mark sign
};
constexpr pairptr charcode_end = charcode_tbl + sizeof charcode_tbl / sizeof charcode_tbl[0];

// Binary search over the half-open range of rows [begin, end): the value
// beside `key`, or 0 when no row has it.
constexpr int findkey(pairptr begin, pairptr end, int key) {
    // Every letter, digit and sign of ASCII lies below both tables' first
    // rows, so the most common keys leave without a search.
    if (begin == end || key < (*begin)[0]) return 0;
    while (begin < end) {
        pairptr med = begin + (end - begin) / 2;
        const int mk = (*med)[0];
        if (mk == key) return (*med)[1];
        if (mk < key) begin = med + 1;
        else end = med;
    }
    return 0;
}

// Windows-1250's upper half as Unicode, made from charcode_tbl: a byte
// without a row is the Unicode value of that number (Latin-1 agrees there,
// and the five bytes the code page leaves out are control characters).
struct upper_half {
    int unicode[128];
};
constexpr upper_half make_upper_half() {
    upper_half t{};
    for (int i = 0; i < 128; ++i) t.unicode[i] = 128 + i;
    for (pairptr p = charcode_tbl; p != charcode_end; ++p) t.unicode[(*p)[1] - 128] = (*p)[0];
    return t;
}
constexpr upper_half code_page_upper = make_upper_half();

// The character of a key code that types one (mkkeycode's way back).
constexpr int unicode_of_keycode(int code) {
    return code >= 128 && code < 256 ? code_page_upper.unicode[code - 128] : code;
}

// The search relies on sorted keys and reads 0 as "no row".
constexpr bool sorted_and_nonzero(pairptr begin, pairptr end) {
    for (pairptr p = begin; p != end; ++p)
        if ((*p)[1] == 0 || (p + 1 != end && (*p)[0] >= (*(p + 1))[0])) return false;
    return true;
}
static_assert(keysym_end - keysym_tbl == 37, "one row per special key");
static_assert(charcode_end - charcode_tbl == 74, "one row per character above 255");
static_assert(sorted_and_nonzero(keysym_tbl, keysym_end), "special keys sorted");
static_assert(sorted_and_nonzero(charcode_tbl, charcode_end), "characters sorted");

}  // namespace
}  // namespace skorn

// clang-format on

#endif
