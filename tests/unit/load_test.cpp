// Loading BMP files: the files the library saves, those other programs write
// (24 and 32 bits, masks, top-down, palettes), each pixel for pixel; and
// every kind of bad file, each refused with the canvas left exactly as it was.
#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support.hpp"
#include "window_view.hpp"

using namespace skorn;
using skorn_test::picture;
using skorn_test::probe;
#if !defined(_WIN32)
using skorn_test::in_child;
#endif
using skorn_test::read;
using skorn_test::same_picture;
using skorn_test::temp_name;

namespace {

using bytes = std::vector<unsigned char>;

// Which pixels a canvas draws on, to tell one surface from another.
const void* surface_of(const canvas& c) { return probe::record_of(c).native; }

// Binary mode keeps bytes such as 0x0A from being translated, and a file already there under that
// name is replaced, so a test can write the same name again.
void write_file(const std::string& name, const bytes& b) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Gives an empty vector when the file cannot be opened. converted passes that on, and GoodFiles
// takes an empty vector as a reason to skip.
bytes file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture with colours that tell their places apart: 6 colours, so that
// palettes of 8 and 16 hold them.
picture sample(int w, int h) {
    static const std::uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA};
    picture p(w, h);
    // One step right moves the colour index by 1 and one row down by 2, so flipped or shifted rows
    // show up. At width 5, row 0 takes indices 0 1 2 3 4 and row 1 takes 2 3 4 5 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = colours[(x + 2 * y) % 6];
    return p;
}

// A picture in two colours, for 1-bit files.
picture two_colours(int w, int h) {
    picture p(w, h);
    // The pattern repeats every 5 pixels, out of step with the 8 pixels of a byte, so bits packed
    // in the wrong order show. Row 0 starts white, dark, white, dark, dark.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = (x * 3 + y) % 5 < 2 ? 0xFFFFFFu : 0x203040u;
    return p;
}

// 200 colours: a palette of 8 bits.
picture many_colours(int w, int h) {
    picture p(w, h);
    // Each channel has to stay under 256 or it would spill into the next one. That holds up to x =
    // 36, y = 23 and x + y = 85; the 20 by 10 picture used below reaches 133, 99 and 84. As x and
    // y can each be read back from a colour, no two pixels are alike.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = static_cast<std::uint32_t>((x * 7) << 16 | (y * 11) << 8 | (x + y) * 3);
    return p;
}

// How a test writes a file by hand.
struct layout_spec {
    int bits = 24;
    int info = 40;                      // the info header's size: 12, 40, 108, 124
    bool top_down = false;
    bool bitfields = false;             // BI_BITFIELDS, with the masks below
    // In the order red, green, blue, fourth byte. encode places 32-bit pixels by these even when
    // bitfields is false, so they must then keep this default, which gives the plain blue, green,
    // red order in the file.
    std::uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    // Must hold every colour of the picture, since encode looks up each pixel here without
    // checking for the end.
    std::vector<std::uint32_t> palette; // for 1, 4 and 8 bits
    // A count of 0 in the header stands for the full palette of the bit depth, 256 entries for 8
    // bits, so turn this off only with a palette of that length.
    bool count_colours = true;          // the palette's size in the header (else 0)
    std::uint32_t fourth_byte = 0xA5;   // 32 bits: the byte besides the colour
};

// Writes the low n bytes of v, lowest first, as BMP fields are stored: 54 in 4 bytes becomes 54 0
// 0 0. Higher bytes are dropped, which lets a negative size or a colour in 3 bytes pass through. n
// may be at most 4, and a buffer that is too short grows with zeros.
void put(bytes& b, std::size_t at, std::uint32_t v, int n) {
    if (b.size() < at + static_cast<std::size_t>(n)) b.resize(at + static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Places a colour in a 32-bit word as the masks say.
std::uint32_t by_masks(std::uint32_t rgb, const std::uint32_t* masks, std::uint32_t fourth) {
    std::uint32_t v = 0;
    // Takes red, green and blue in turn, from shifts 16, 8 and 0 of the colour. With masks 0xFF,
    // 0xFF00, 0xFF0000, 0xFF000000 the colour 0x123456 and the fourth byte 0xA5 give 0xA5563412,
    // which put writes as 12 34 56 A5.
    for (int c = 0; c < 3; ++c) {
        // The shift is the place of the mask's lowest set bit. These three masks must not be zero,
        // or the search would find no bit to stop at, and each should be 8 bits wide to hold its
        // channel.
        int shift = 0;
        while (!((masks[c] >> shift) & 1)) ++shift;
        v |= ((rgb >> (16 - 8 * c)) & 255u) << shift;
    }
    int shift = 0;
    // The fourth mask may be zero; the fourth byte is then left out of the word.
    if (masks[3]) {
        while (!((masks[3] >> shift) & 1)) ++shift;
        v |= (fourth & 255u) << shift;
    }
    return v;
}

// Builds a whole BMP file in memory: it works out where the rows start, makes a zeroed buffer of
// the final size, then fills in headers, masks, palette and pixels. The bad cases take its output
// and spoil one thing in it, so the field offsets here and there must agree.
bytes encode(const picture& p, const layout_spec& s) {
    bytes b;
    const bool core = s.info == 12;
    // The 12-byte header goes with palette entries of three bytes; the later ones use four, the
    // last of which stays zero for these colours.
    const std::size_t entry = core ? 3 : 4;
    // Masks take room of their own only after a 40-byte header. In the longer headers they lie at
    // the same offset, 54, but inside the header, so they must not be counted twice.
    const std::size_t masks = s.bitfields && s.info == 40 ? 12 : 0;
    // The offset of the first row: 14 bytes of file header, then info header, masks and palette.
    // Six colours at 8 bits give 14 + 40 + 0 + 24 = 78.
    const std::size_t first = 14 + static_cast<std::size_t>(s.info) + masks + s.palette.size() * entry;
    // Rounds the row's bits up to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits: (120
    // + 31) / 32 * 4 = 16, so 15 bytes of pixels and one of padding.
    const std::size_t row = (static_cast<std::size_t>(p.w) * static_cast<std::size_t>(s.bits) + 31) / 32 * 4;
    // The zeros serve as row padding and as header fields not set below, and the packed pixels
    // further down are ORed into them.
    b.assign(first + row * static_cast<std::size_t>(p.h), 0);
    b[0] = 'B', b[1] = 'M';
    put(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    put(b, 10, static_cast<std::uint32_t>(first), 4);
    put(b, 14, static_cast<std::uint32_t>(s.info), 4);
    if (core) {
        // This header holds width and height in 16 bits each, so the fields after them come
        // earlier than in the longer headers.
        put(b, 18, static_cast<std::uint32_t>(p.w), 2);
        put(b, 20, static_cast<std::uint32_t>(p.h), 2);
        put(b, 22, 1, 2);
        put(b, 24, static_cast<std::uint32_t>(s.bits), 2);
    } else {
        put(b, 18, static_cast<std::uint32_t>(p.w), 4);
        // A negative height marks rows stored from the top down; the cast keeps its two's
        // complement bits.
        put(b, 22, static_cast<std::uint32_t>(s.top_down ? -p.h : p.h), 4);
        put(b, 26, 1, 2);
        put(b, 28, static_cast<std::uint32_t>(s.bits), 2);
        put(b, 30, s.bitfields ? 3 : 0, 4);
        put(b, 46, s.count_colours ? static_cast<std::uint32_t>(s.palette.size()) : 0, 4);
        // After a 40-byte header BI_BITFIELDS adds three masks; later headers hold four.
        if (s.bitfields || s.info >= 52)
            for (int c = 0; c < (s.info == 40 ? 3 : 4); ++c) put(b, 54 + 4 * static_cast<std::size_t>(c), s.masks[c], 4);
    }
    for (std::size_t i = 0; i < s.palette.size(); ++i)
        put(b, 14 + static_cast<std::size_t>(s.info) + masks + i * entry, s.palette[i], static_cast<int>(entry));
    for (int y = 0; y < p.h; ++y) {
        // Without top_down the picture's last row comes first in the file: of 3 rows, y = 0 goes
        // to slot 2.
        const std::size_t at = first + row * static_cast<std::size_t>(s.top_down ? y : p.h - 1 - y);
        for (int x = 0; x < p.w; ++x) {
            const std::uint32_t px = p.at(x, y);
            const auto ux = static_cast<std::size_t>(x);
            if (s.bits == 24) {
                // With the low byte first, 0xRRGGBB lands as blue, green, red, the order of a
                // 24-bit BMP.
                put(b, at + ux * 3, px, 3);
            } else if (s.bits == 32) {
                put(b, at + ux * 4, by_masks(px, s.masks, s.fourth_byte), 4);
            } else {
                // The first matching entry wins, so a colour that appears again later in a padded
                // palette keeps its early index.
                std::uint32_t index = 0;
                while (s.palette[index] != px) ++index;
                const std::size_t bit = ux * static_cast<std::size_t>(s.bits);
                // Pixels fill a byte from its high bits down. At 4 bits, x = 3 starts at bit 12,
                // which is byte 1 with a shift of 8 - 4 - 4 = 0, the low half. At 8 bits the shift
                // is 0 for every pixel.
                b[at + bit / 8] |= static_cast<unsigned char>(index << (8 - s.bits - static_cast<int>(bit % 8)));
            }
        }
    }
    return b;
}

// The colours sample draws with; a colour added there must be added here too, or the palette
// lookup in encode runs past the end.
const std::vector<std::uint32_t> six = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA};

// Keeps the given colours at their indices and fills up to n entries with greys: after six
// colours, entry 6 is 0x060606. A list that already has n entries or more comes back unchanged.
std::vector<std::uint32_t> grey_ramp_with(const std::vector<std::uint32_t>& first, std::size_t n) {
    std::vector<std::uint32_t> p = first;
    for (std::size_t i = p.size(); i < n; ++i) p.push_back(static_cast<std::uint32_t>(i * 0x010101));
    return p;
}

// ImageMagick's convert, from a PPM the test writes; empty if it is missing
// or fails.
bytes converted(const picture& p, const std::string& options, const std::string& out) {
    const std::string ppm = temp_name("in.ppm"), bmp = temp_name("out.bmp");
    {
        // The enclosing block closes this stream, so the whole picture is on disk before the
        // command reads it.
        std::ofstream f(ppm, std::ios::binary);
        f << "P6\n" << p.w << " " << p.h << "\n255\n";
        for (std::uint32_t px : p.px) f << char(px >> 16) << char(px >> 8) << char(px);
    }
    // out is the format prefix of the output name, such as BMP3: or BMP:, and so stands directly
    // before the path.
    const std::string cmd = "convert " + ppm + " " + options + " " + out + bmp + " 2>/dev/null";
    bytes b;
    // A missing program also gives a nonzero status from the shell, which leaves b empty.
    if (std::system(cmd.c_str()) == 0) b = file_bytes(bmp);
    std::remove(ppm.c_str());
    std::remove(bmp.c_str());
    return b;
}

// ---- good files ----------------------------------------------------------------

struct good_case {
    // Becomes part of the test's name and of its temporary file's name, so it must be unique and
    // keep to letters, digits and underscores.
    const char* name;
    // Called inside the test, not when the list is made, so the external program runs only for the
    // cases that are run.
    std::function<bytes()> file;
    picture want;
    int bits;  // what the file should hold (0: any); a check that the case tests what it says
};

// GoogleTest finds this by argument type and prints the name in place of the object's raw bytes.
void PrintTo(const good_case& c, std::ostream* os) { *os << c.name; }

layout_spec spec_of(int bits, int info = 40) {
    layout_spec s;
    s.bits = bits;
    s.info = info;
    return s;
}

// The lambdas capture by value because the pictures here are gone by the time a test calls them.
// The widths leave padding at the end of rows: at 24 bits, 5, 3 and 13 pixels need 1, 3 and 1
// bytes of it.
std::vector<good_case> good_cases() {
    std::vector<good_case> v;
    const picture p = sample(5, 3), tall = sample(3, 7), wide = sample(13, 2), two = two_colours(11, 4);
    v.push_back({"24bit", [=] { return encode(p, spec_of(24)); }, p, 24});
    v.push_back({"24bitTopDown", [=] {
                     layout_spec s = spec_of(24);
                     s.top_down = true;
                     return encode(tall, s);
                 }, tall, 24});
    v.push_back({"24bitCoreHeader", [=] { return encode(p, spec_of(24, 12)); }, p, 24});
    v.push_back({"24bitV5Header", [=] { return encode(wide, spec_of(24, 124)); }, wide, 24});
    // No masks are written here, and the fourth byte of each pixel is 0xA5, which must not reach
    // the loaded colour.
    v.push_back({"32bitWithAByteLeftOut", [=] { return encode(p, spec_of(32)); }, p, 32});
    v.push_back({"32bitBitfieldsBgra", [=] {
                     layout_spec s = spec_of(32);
                     s.bitfields = true;
                     return encode(p, s);
                 }, p, 32});
    v.push_back({"32bitBitfieldsRgbaV4TopDown", [=] {
                     layout_spec s = spec_of(32, 108);
                     s.bitfields = true;
                     s.top_down = true;
                     // The file's bytes run red, green, blue, fourth, so a loader that assumed the
                     // usual order would swap red and blue.
                     const std::uint32_t rgba[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
                     std::copy(rgba, rgba + 4, s.masks);
                     return encode(tall, s);
                 }, tall, 32});
    v.push_back({"32bitBitfieldsArgbV5", [=] {
                     layout_spec s = spec_of(32, 124);
                     s.bitfields = true;
                     // Red sits in the word's top byte and the fourth byte in its lowest, so the
                     // colour begins one byte into each pixel.
                     const std::uint32_t argb[4] = {0xFF000000, 0xFF0000, 0xFF00, 0xFF};
                     std::copy(argb, argb + 4, s.masks);
                     return encode(wide, s);
                 }, wide, 32});
    v.push_back({"8bitFullPalette", [=] {
                     layout_spec s = spec_of(8);
                     s.palette = grey_ramp_with(six, 256);
                     s.count_colours = false;
                     return encode(wide, s);
                 }, wide, 8});
    v.push_back({"8bitShortPaletteTopDown", [=] {
                     layout_spec s = spec_of(8);
                     s.palette = six;
                     s.top_down = true;
                     return encode(tall, s);
                 }, tall, 8});
    v.push_back({"8bitCoreHeader", [=] {
                     layout_spec s = spec_of(8, 12);
                     // This header has no field for the number of colours, so the palette is
                     // written at its full 256 entries.
                     s.palette = grey_ramp_with(six, 256);
                     return encode(p, s);
                 }, p, 8});
    v.push_back({"4bit", [=] {
                     layout_spec s = spec_of(4);
                     s.palette = grey_ramp_with(six, 16);
                     return encode(wide, s);
                 }, wide, 4});
    v.push_back({"1bit", [=] {
                     layout_spec s = spec_of(1);
                     // Dark is index 0 and white index 1, so a loader that took set bits as black
                     // would fail.
                     s.palette = {0x203040, 0xFFFFFF};
                     return encode(two, s);
                 }, two, 1});
    // The last row's padding left out, as some writers do.
    v.push_back({"24bitLastPaddingMissing", [=] {
                     bytes b = encode(p, spec_of(24));
                     // The last of the 48 bytes of rows is padding, so every pixel is still there.
                     b.pop_back();
                     return b;
                 }, p, 24});
    // From another program.
    const picture big = sample(37, 21);
    v.push_back({"convert24", [=] { return converted(big, "-type TrueColor", "BMP3:"); }, big, 24});
    v.push_back({"convert24V5", [=] { return converted(big, "-type TrueColor", "BMP:"); }, big, 24});
    v.push_back({"convert32WithAlpha", [=] { return converted(big, "-alpha set -type TrueColorAlpha", "BMP:"); },
                 big, 32});
    // (convert picks the fewest bits a palette of the picture's colours needs.)
    const picture many = many_colours(20, 10);
    // Compression is turned off because load refuses run-length files, as the Compression1 and
    // Compression2 bad cases require. The 200 colours are too many for 4 bits.
    v.push_back({"convert8Palette", [=] { return converted(many, "-type Palette -compress None", "BMP3:"); }, many, 8});
    // Six colours are too many for 1 bit, so 4 bits is the next depth.
    v.push_back({"convert4Palette", [=] { return converted(big, "-type Palette", "BMP3:"); }, big, 4});
    v.push_back({"convert1Palette", [=] { return converted(two, "-type Palette", "BMP3:"); }, two, 1});
    return v;
}

class GoodFiles : public ::testing::TestWithParam<good_case> {};

TEST_P(GoodFiles, LoadPixelForPixel) {
    const good_case& g = GetParam();
    const bytes b = g.file();
    if (b.empty()) GTEST_SKIP() << "ImageMagick's convert did not make the file";
    // The check below reads byte 28, so shorter output has to stop the test here.
    ASSERT_GE(b.size(), 30u);
    if (g.bits) {
        // The bit count is at offset 24 after a 12-byte header and at 28 after the others.
        ASSERT_EQ(b[14] == 12 ? b[24] : b[28], g.bits) << "the file is not what the case says";
    }
    const std::string file = temp_name(std::string(g.name) + ".bmp");
    write_file(file, b);
    // Starts with another size, a colour of its own and the switch on, so the checks below can
    // tell what load replaces from what it keeps.
    canvas c(3, 3);
    c.set_color(1, 2, 3);
    c.transparent(true);
    ASSERT_TRUE(c.load(file));
    EXPECT_TRUE(same_picture(c, g.want));
    // load puts the pen in the middle, with halves rounded down: 5 by 3 gives (2, 1).
    EXPECT_EQ(c.x(), g.want.w / 2);
    EXPECT_EQ(c.y(), g.want.h / 2);
    EXPECT_EQ(probe::colour(c), 0x010203);
    EXPECT_TRUE(probe::switch_on(c));
    std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Load, GoodFiles, ::testing::ValuesIn(good_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what load does to a canvas ---------------------------------------------------

TEST(Load, WhatTheLibrarySavesLoadsBackExactly) {
    // The small sizes vary how many padding bytes a row needs. 16383 and 32767 are the largest
    // width and height; the bad cases expect one more of either to be refused.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 2}, std::pair{61, 37}, std::pair{16383, 1},
                        std::pair{1, 32767}}) {
        canvas c(w, h);
        // On the long canvases these values pass 255 (x * 7 does from x = 37). The comparison
        // reads c back instead of repeating the formula, so it doesn't depend on how color treats
        // them.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) c << move_to(x, y) << color(x * 7, y * 13, x ^ y) << dot;
        const std::string file = temp_name("round.bmp");
        ASSERT_TRUE(c.save(file));
        canvas d;
        ASSERT_TRUE(d.load(file)) << w << "x" << h;
        EXPECT_TRUE(same_picture(d, read(c))) << w << "x" << h;
        std::remove(file.c_str());
    }
}

// New pixels, as open gives: a copy made before keeps drawing on the old ones.
TEST(Load, GivesNewPixelsThatEarlierCopiesDoNotShare) {
    const picture p = sample(4, 6);
    const std::string file = temp_name("new.bmp");
    write_file(file, encode(p, spec_of(24)));
    canvas c(8, 2);
    c << color(9, 9, 9) << move_to(0, 0) << box(7, 1);
    // Must be made before the load: it shares the old 8 by 2 pixels, and the checks that follow
    // show it still has them and that drawing on it doesn't reach c.
    canvas copy = c;
    ASSERT_TRUE(c.load(file));
    EXPECT_TRUE(same_picture(copy, picture(8, 2, 0x090909)));
    copy << color(1, 1, 1) << move_to(0, 0) << dot;
    EXPECT_TRUE(same_picture(c, p));
    canvas later = c;
    later << color(7, 7, 7) << move_to(0, 0) << dot;
    EXPECT_EQ(read(c).at(0, 0), 0x070707u);  // copies made after share the loaded pixels
    std::remove(file.c_str());
}

// The window takes the picture's size, as gout.open would make it, with the
// picture's pixels.
TEST(Load, TheScreenBecomesAWindowOfThePicturesSize) {
    skorn_test::open_window(20, 10);
    const picture p = sample(7, 9);
    const std::string file = temp_name("screen.bmp");
    write_file(file, encode(p, spec_of(24)));
    gout << color(4, 5, 6);
    ASSERT_TRUE(gout.load(file));
    skorn_test::hide_cursor();
    EXPECT_EQ(gout.width(), 7);
    EXPECT_EQ(gout.height(), 9);
    EXPECT_EQ(gout.x(), 3);
    EXPECT_EQ(gout.y(), 4);
    EXPECT_EQ(skorn_test::the_window(), surface_of(gout));
    EXPECT_TRUE(same_picture(gout, p));
    EXPECT_EQ(probe::colour(gout), 0x040506);
    gout << refresh;
    EXPECT_TRUE(same_picture(gout, p));
    std::remove(file.c_str());
}

// Only the screen itself turns into a window: a copy of it is a canvas, which
// loads into pixels of its own and leaves the window and its picture alone.
TEST(Load, ACopyOfTheScreenGetsPixelsOfItsOwn) {
    skorn_test::open_window(6, 5);
    gout << color(8, 8, 8) << move_to(0, 0) << box(5, 4) << move_to(1, 2);
    const void* window = surface_of(gout);
    const picture p = sample(4, 3);
    const std::string file = temp_name("copy.bmp");
    write_file(file, encode(p, spec_of(24)));
    canvas copy = gout;
    ASSERT_TRUE(copy.load(file));
    EXPECT_TRUE(same_picture(copy, p));
    EXPECT_NE(surface_of(copy), window);
    EXPECT_EQ(skorn_test::the_window(), window);
    EXPECT_EQ(surface_of(gout), window);
    EXPECT_TRUE(same_picture(gout, picture(6, 5, 0x080808)));
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(1, 2));
    std::remove(file.c_str());
}

// ---- bad files --------------------------------------------------------------------

struct bad_case {
    std::string name;
    // Unlike a good case this holds the bytes themselves, since each is made in memory without
    // another program.
    bytes file;
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

// A file with one field changed.
bytes with(bytes b, std::size_t at, std::uint32_t v, int n) {
    // b is a copy, so the good file stays as it was and calls can be nested to change two fields.
    put(b, at, v, n);
    return b;
}

std::vector<bad_case> bad_cases() {
    std::vector<bad_case> v;
    const picture p = sample(5, 3);
    // 102 bytes: 54 of headers and 3 rows of 16. Its last byte is padding, so the truncated
    // lengths stop at 100; at 101 the pixels would be complete and the file good.
    const bytes b24 = encode(p, spec_of(24));
    layout_spec pal = spec_of(8);
    pal.palette = six;
    // Also 102 bytes, with rows from 78 on; each row is 5 indices and 3 bytes of padding, which is
    // why 3 bytes are kept out of the truncation.
    const bytes b8 = encode(p, pal);
    layout_spec bf = spec_of(32);
    bf.bitfields = true;
    const bytes b32 = encode(p, bf);
    const bytes core = encode(p, spec_of(24, 12));

    // Cut short anywhere: in the headers, the masks, the palette and the
    // rows (the 24-bit file's last row may lose its one byte of padding).
    for (const auto& [kind, full, keep] : {std::tuple{"24bit", b24, b24.size() - 1},
                                          std::tuple{"8bit", b8, b8.size() - 3},
                                          std::tuple{"32bitBitfields", b32, b32.size()},
                                          std::tuple{"core", core, core.size() - 1}})
        for (std::size_t n = 0; n < keep; ++n)
            v.push_back({std::string("Truncated") + kind + "At" + std::to_string(n), bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n))});

    // put writes the low byte first, so this makes the file begin with M and then B.
    v.push_back({"NotBM", with(b24, 0, 'M' | 'B' << 8, 2)});
    // Mostly the neighbours of lengths that load takes: 11 and 13 around 12, 39 and 41 around 40,
    // and 125 after 124.
    for (std::uint32_t info : {0u, 11u, 13u, 39u, 41u, 64u, 125u, 0xFFFFFFFFu})
        v.push_back({"InfoHeader" + std::to_string(info), with(b24, 14, info, 4)});
    // Held in 64 bits so that every value fits; the cast later wraps negatives to the field's 32
    // bits, -5 to 0xFFFFFFFB.
    const std::pair<const char*, std::int64_t> sizes[] = {
        {"WidthZero", 0}, {"WidthNegative", -5}, {"WidthOverTheMost", 16384}, {"WidthIntMin", INT_MIN},
        {"WidthHuge", 0x7FFFFFFF}};
    for (const auto& [name, w] : sizes) v.push_back({name, with(b24, 18, static_cast<std::uint32_t>(w), 4)});
    // The height of -4 is valid in itself, but four rows need 64 bytes and the file has 48.
    const std::pair<const char*, std::int64_t> heights[] = {
        {"HeightZero", 0},          {"HeightOverTheMost", 32768}, {"TopDownOverTheMost", -32768},
        {"HeightIntMin", INT_MIN}, {"HeightHuge", 0x7FFFFFFF},   {"TopDownLongerThanTheFile", -4}};
    for (const auto& [name, h] : heights) v.push_back({name, with(b24, 22, static_cast<std::uint32_t>(h), 4)});
    // Sizes a canvas takes, whose rows the file lacks; their product
    // overflows 32 bits.
    v.push_back({"TheMostOfBothWithoutRows", with(with(b24, 18, 16383, 4), 22, 32767, 4)});
    v.push_back({"CoreWidthZero", with(core, 18, 0, 2)});
    v.push_back({"CoreWidthOverTheMost", with(core, 18, 16384, 2)});
    v.push_back({"PlanesZero", with(b24, 26, 0, 2)});
    v.push_back({"PlanesTwo", with(b24, 26, 2, 2)});
    for (std::uint32_t bits : {0u, 2u, 16u, 48u, 64u, 0xFFFFu})
        v.push_back({"Bits" + std::to_string(bits), with(b24, 28, bits, 2)});
    v.push_back({"CoreBits16", with(core, 24, 16, 2)});
    // 0 and 3 are left out, being the two values load takes; 3 is tried below where the bit depth
    // doesn't allow it.
    for (std::uint32_t compression : {1u, 2u, 4u, 5u, 6u, 0xFFFFFFFFu})
        v.push_back({"Compression" + std::to_string(compression), with(b24, 30, compression, 4)});
    v.push_back({"BitfieldsOn24bit", with(b24, 30, 3, 4)});
    v.push_back({"BitfieldsOn8bit", with(b8, 30, 3, 4)});
    // In this file the red, green and blue masks are at 54, 58 and 62. This one is just 5 bits
    // wide.
    v.push_back({"Mask555", with(b32, 54, 0x7C00, 4)});
    v.push_back({"MaskZero", with(b32, 58, 0, 4)});
    // Blue gets the mask that red already has.
    v.push_back({"MaskTwice", with(b32, 62, 0xFF0000, 4)});
    // Eight bits wide, but from bit 4 to bit 11, so it is no whole byte of the pixel.
    v.push_back({"MaskAcrossBytes", with(b32, 62, 0xFF0, 4)});
    // The rows would start at 98 and need 48 bytes, with 4 left in the file.
    v.push_back({"RowsPastTheEnd", with(b24, 10, static_cast<std::uint32_t>(b24.size()) - 4, 4)});
    v.push_back({"RowsFarPastTheEnd", with(b24, 10, 0xFFFFFFF0u, 4)});
    v.push_back({"RowsInsideTheHeader", with(b24, 10, 20, 4)});
    v.push_back({"PaletteOver256", with(b8, 46, 257, 4)});
    v.push_back({"PaletteHuge", with(b8, 46, 0xFFFFFFFFu, 4)});
    // Between the header's end at 54 and the rows at 78 there is room for 6 entries of 4 bytes; a
    // seventh would reach into the rows.
    v.push_back({"PaletteLongerThanItsRoom", with(b8, 46, 7, 4)});
    // A count of 0 asks for 256 colours, while rows starting at 54 leave no room for one.
    v.push_back({"PaletteNone", with(with(b8, 46, 0, 4), 10, 54, 4)});
    {
        bytes past = b8;  // a pixel whose index the 6 colours lack
        past[past.size() - 4] = 6;  // the top row's last pixel, before its padding
        v.push_back({"IndexPastThePalette", past});
    }
    {
        layout_spec s = spec_of(4);
        s.palette = six;
        bytes past = encode(p, s);
        // A row here is 3 bytes of pixels and 1 of padding, so this is the first byte of the top
        // row. Its high half is index 0, which is valid; its low half is 15, past the 6 colours.
        past[past.size() - 4] = 0x0F;
        v.push_back({"IndexPastThePalette4bit", past});
    }
    return v;
}

// A canvas with something of everything to keep: pixels, pen, colour, switch.
struct kept {
    canvas c;
    picture pixels;
    kept() : c(7, 4) {
        // The dot leaves the pen at (2, 1), away from the middle (3, 2) that a load would set, so
        // a pen moved by a failed load is noticed.
        c << color(3, 2, 1) << move_to(0, 0) << box(6, 3) << color(200, 100, 50) << move_to(2, 1) << dot;
        c.transparent(true);
        // Read last, so that it records the finished drawing.
        pixels = read(c);
    }
    void expect_unchanged() const {
        EXPECT_TRUE(same_picture(c, pixels));
        EXPECT_EQ(c.width(), 7);
        EXPECT_EQ(c.x(), 2);
        EXPECT_EQ(c.y(), 1);
        EXPECT_EQ(probe::colour(c), 0xC86432);
        EXPECT_TRUE(probe::switch_on(c));
    }
};

class BadFiles : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadFiles, AreRefusedAndChangeNothing) {
    const std::string file = temp_name("bad.bmp");
    write_file(file, GetParam().file);
    kept k;
    // A failure here doesn't end the test, so the canvas is still compared when load wrongly
    // reports success.
    EXPECT_FALSE(k.c.load(file));
    k.expect_unchanged();
    std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Load, BadFiles, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return info.param.name; });

#if !defined(_WIN32)  // FIFOs and /dev: POSIX's
// Names that are no picture file: refused at once, never waited on.
TEST(Load, WhatIsNotARegularFileIsRefusedAtOnce) {
    const std::string fifo = temp_name("fifo.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(in_child([&] {
                  kept k;
                  return k.c.load(fifo) ? 1 : 0;
              }),
              0)
        << "1: it said it worked; 142: it hung";
    std::remove(fifo.c_str());

    const std::string saved = temp_name("good.bmp");
    write_file(saved, encode(sample(2, 2), spec_of(24)));
    for (const std::string& name : {temp_name("missing.bmp"), ::testing::TempDir(), std::string("/dev/zero"),
                                    std::string("/dev/null"), std::string(""), saved + std::string(1, '\0')}) {
        kept k;
        EXPECT_FALSE(k.c.load(name)) << name;
        k.expect_unchanged();
    }
    std::remove(saved.c_str());
}
#endif

// Bytes this process has read through read() so far (Linux's count); -1
// where the system keeps none.
long long bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long n = -1;
    while (io >> key >> n)
        if (key == "rchar:") return n;
    return -1;
}

// A file is read no further than its header declares: a long file that is
// no picture is refused after its first bytes, and a picture followed by
// more (here gigabytes, past the largest picture) loads from its own bytes.
// The files are sparse: they take no room on the disk.
TEST(Load, AFileIsReadNoFurtherThanItsHeaderDeclares) {
#if defined(_WIN32)
    GTEST_SKIP() << "the bytes read are Linux's count (/proc/self/io), which wine's file reads do not follow";
#endif
    const picture p = sample(3, 3);
    const bytes good = encode(p, spec_of(24));
    const long long largest = 16383LL * 32767 * 4 + (1 << 20);
    const struct {
        const char* name;
        bytes head;
        long long size;
        bool loads;
    } cases[] = {{"zeros", {}, 256LL << 20, false},
                 {"zeros past the largest picture", {}, largest + 1, false},
                 {"a picture then zeros", good, 256LL << 20, true},
                 {"a picture then zeros past the largest picture", good, largest + 1, true}};
    if (bytes_read() < 0) GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    for (const auto& c : cases) {
        const std::string file = temp_name("long.bmp");
        write_file(file, c.head);
        ASSERT_EQ(truncate(file.c_str(), c.size), 0);
        kept k;
        const long long before = bytes_read();
        EXPECT_EQ(k.c.load(file), c.loads) << c.name;
        EXPECT_LT(bytes_read() - before, 1 << 16) << c.name;
        if (c.loads)
            EXPECT_TRUE(same_picture(k.c, p)) << c.name;
        else
            k.expect_unchanged();
        std::remove(file.c_str());
    }
}

// A bad file leaves the window as it was too.
TEST(Load, ABadFileLeavesTheWindow) {
    skorn_test::open_window(6, 5);
    gout << color(8, 8, 8) << move_to(0, 0) << box(5, 4) << move_to(1, 2);
    const void* before = surface_of(gout);
    const std::string file = temp_name("bad.bmp");
    write_file(file, with(encode(sample(4, 4), spec_of(24)), 28, 16, 2));
    EXPECT_FALSE(gout.load(file));
    EXPECT_EQ(surface_of(gout), before);
    EXPECT_TRUE(same_picture(gout, picture(6, 5, 0x080808)));
    EXPECT_EQ(gout.x(), 1);
    EXPECT_EQ(gout.y(), 2);
    std::remove(file.c_str());
}

// A canvas without pixels can load (and a bad file leaves it without).
TEST(Load, ACanvasWithoutPixelsCanLoad) {
    const picture p = sample(3, 2);
    const std::string file = temp_name("none.bmp");
    write_file(file, encode(p, spec_of(24)));
    canvas c;
    // The failed load comes first on purpose: the same canvas must still have no size after it and
    // then accept the good file.
    EXPECT_FALSE(c.load(file + ".missing"));
    EXPECT_EQ(c.width(), 0);
    ASSERT_TRUE(c.load(file));
    EXPECT_TRUE(same_picture(c, p));
    std::remove(file.c_str());
}

}  // namespace
