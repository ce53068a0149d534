// utf8.hpp - a text's bytes as the font's cells: a well-formed UTF-8 letter
// is one cell, its glyph if the font has that letter and the replacement mark
// if not; any other byte is one cell, its ISO 8859-2 letter, as before text
// was read as UTF-8. Internal: text.cpp and the tests include it.
#ifndef SKORN_UTF8_HPP
#define SKORN_UTF8_HPP

#include "font.hpp"

namespace skorn {
namespace utf8 {

// The cell of the replacement mark; cells 0 to 255 are the font's codes.
constexpr int missing = 256;

// The cell that starts at p (p < end), p moved past its bytes. Well-formed
// means the shortest form of a letter up to U+10FFFF that is no surrogate:
// the lead and second byte's ranges below keep out the rest, and a sequence
// cut short, by the text's end or by a byte that cannot follow, leaves its
// lead a byte of its own.
inline int next_cell(const unsigned char*& p, const unsigned char* end) {
    const unsigned lead = *p++;
    if (lead < 0xC2 || lead > 0xF4) return static_cast<int>(lead);  // ASCII, a stray byte or no lead
    const int more = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (end - p < more) return static_cast<int>(lead);
    unsigned low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;  // shorter forms
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xED) high = 0x9F;  // surrogates
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    char32_t letter = lead & (0x3Fu >> more);
    for (int i = 0; i < more; ++i) {
        const unsigned b = p[i];
        if (b < low || b > high) return static_cast<int>(lead);
        letter = letter << 6 | (b & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    p += more;
    const int code = code_of_letter(letter);
    return code < 0 ? missing : code;
}

}  // namespace utf8
}  // namespace skorn

#endif
