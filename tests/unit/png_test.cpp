// PNG files and pictures with alpha: every colour type and bit depth loaded
// pixel for pixel, every kind of bad file refused with the canvas left as it
// was, stamps that blend by alpha over the whole picture, and saving as PNG.
// On SDL, the memory backend and in a page (tests/web/unit).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_file.hpp"
#include "support.hpp"

using namespace skorn;
using skorn_test::picture;
using skorn_test::png_bytes;
using skorn_test::png_encode;
using skorn_test::png_spec;
using skorn_test::probe;
using skorn_test::read;
using skorn_test::same_picture;
using skorn_test::temp_name;

namespace {

void write_file(const std::string& name, const png_bytes& b) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

png_bytes file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool has_alpha(const canvas& c) { return probe::record_of(c).alpha; }

// Loads the bytes as a file into c.
bool load_bytes(canvas& c, const png_bytes& b, const std::string& leaf = "in.png") {
    const std::string file = temp_name(leaf);
    write_file(file, b);
    const bool ok = c.load(file);
    std::remove(file.c_str());
    return ok;
}

// A 7 x 5 picture (odd sizes: every Adam7 pass and a part byte in each row)
// of samples that differ in each pixel and channel, at the file's depth.
std::vector<std::uint16_t> samples_of(const png_spec& s, int w, int h, int values) {
    std::vector<std::uint16_t> v;
    const int ch = skorn_test::png_channels(s.type);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                long long n = (x * 37 + y * 91 + c * 53 + x * y * 5) * (s.depth == 16 ? 613 : 1);
                v.push_back(static_cast<std::uint16_t>(n % values));
            }
    return v;
}

// A sample at the file's depth as 8 bits: the high byte of 16, a lower
// depth spread over 0 to 255.
std::uint32_t eight(std::uint32_t v, int depth) {
    if (depth == 16) return v >> 8;
    return v * 255 / ((1u << depth) - 1);
}

// What the loaded canvas should hold, pixel for pixel, read the other way
// round from how the file was written: 255 - alpha in the top byte when
// some pixel is not opaque.
picture expected(const png_spec& s, int w, int h, const std::vector<std::uint16_t>& v, bool& alpha) {
    const int ch = skorn_test::png_channels(s.type);
    std::vector<std::uint32_t> rgb, a;
    const auto trns16 = [&](int i) { return static_cast<std::uint32_t>(s.trns[2 * i] << 8 | s.trns[2 * i + 1]); };
    for (std::size_t p = 0; p < v.size() / ch; ++p) {
        const std::uint16_t* q = &v[p * ch];
        std::uint32_t r = 0, g = 0, b = 0, al = 255;
        switch (s.type) {
        case 0:
            r = g = b = eight(q[0], s.depth);
            if (!s.trns.empty() && q[0] == trns16(0)) al = 0;
            break;
        case 2:
            r = eight(q[0], s.depth), g = eight(q[1], s.depth), b = eight(q[2], s.depth);
            if (!s.trns.empty() && q[0] == trns16(0) && q[1] == trns16(1) && q[2] == trns16(2)) al = 0;
            break;
        case 3:
            if (q[0] < s.palette.size()) r = s.palette[q[0]][0], g = s.palette[q[0]][1], b = s.palette[q[0]][2];
            if (q[0] < s.trns.size()) al = s.trns[q[0]];
            break;
        case 4:
            r = g = b = eight(q[0], s.depth);
            al = eight(q[1], s.depth);
            break;
        case 6:
            r = eight(q[0], s.depth), g = eight(q[1], s.depth), b = eight(q[2], s.depth);
            al = eight(q[3], s.depth);
            break;
        }
        rgb.push_back(r << 16 | g << 8 | b);
        a.push_back(al);
    }
    alpha = false;
    for (std::uint32_t x : a) alpha = alpha || x != 255;
    picture p(w, h);
    for (std::size_t i = 0; i < rgb.size(); ++i) p.px[i] = rgb[i] | (alpha ? (255 - a[i]) << 24 : 0);
    return p;
}

std::vector<std::array<unsigned char, 3>> palette_of(int n) {
    std::vector<std::array<unsigned char, 3>> p;
    for (int i = 0; i < n; ++i)
        p.push_back({static_cast<unsigned char>(i * 97), static_cast<unsigned char>(255 - i * 13),
                     static_cast<unsigned char>(i * 5 + 40)});
    return p;
}

struct good_png {
    std::string name;
    png_spec spec;
    int values;  // samples (indices) from 0 to values - 1
    bool alpha;  // the canvas should have alpha (a check that the case tests what it says)
};

void PrintTo(const good_png& c, std::ostream* os) { *os << c.name; }

std::vector<good_png> good_pngs() {
    std::vector<good_png> v;
    const auto add = [&](const std::string& name, png_spec s, int values, bool alpha) {
        v.push_back({name, s, values, alpha});
        s.interlaced = true;
        v.push_back({name + "Interlaced", s, values, alpha});
    };
    for (int depth : {1, 2, 4, 8, 16}) add("Gray" + std::to_string(depth), {0, depth}, 1 << depth, false);
    for (int depth : {8, 16}) {
        add("Rgb" + std::to_string(depth), {2, depth}, 1 << depth, false);
        add("GrayAlpha" + std::to_string(depth), {4, depth}, 1 << depth, true);
        add("Rgba" + std::to_string(depth), {6, depth}, 1 << depth, true);
    }
    for (int depth : {1, 2, 4, 8}) {
        png_spec s{3, depth};
        const int n = depth == 8 ? 200 : 1 << depth;
        s.palette = palette_of(n);
        add("Palette" + std::to_string(depth), s, n, false);
        s.trns = {0, 128, 255};  // fewer entries than the palette: the rest opaque
        s.trns.resize(std::min<std::size_t>(3, static_cast<std::size_t>(n) - 1));
        add("PaletteTrns" + std::to_string(depth), s, n, true);
    }
    {
        png_spec s{0, 4};
        s.trns = {0, 5};
        add("GrayTrns4", s, 16, true);
        s = {2, 16};
        const std::vector<std::uint16_t> at = samples_of(s, 7, 5, 65536);
        for (std::size_t c = 0; c < 3; ++c) {  // the samples of one pixel, (2, 3)
            const std::uint16_t x = at[(3 * 7 + 2) * 3 + c];
            s.trns.insert(s.trns.end(), {static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(x)});
        }
        add("RgbTrns16", s, 65536, true);
        s = {2, 8};
        s.trns = {0, 1, 0, 2, 0, 3};  // no pixel has it: opaque, as a BMP of the same colours
        add("RgbTrnsUnused", s, 256, false);
    }
    {
        png_spec s{6, 8};
        add("RgbaAllOpaque", s, 1, false);  // (every sample 0, alpha too: see the case)
    }
    return v;
}

class GoodPngs : public ::testing::TestWithParam<good_png> {};

TEST_P(GoodPngs, LoadPixelForPixel) {
    const good_png& g = GetParam();
    std::vector<std::uint16_t> samples = samples_of(g.spec, 7, 5, g.values);
    if (g.name.rfind("RgbaAllOpaque", 0) == 0)
        for (std::size_t i = 3; i < samples.size(); i += 4) samples[i] = 255;
    bool alpha = false;
    const picture want = expected(g.spec, 7, 5, samples, alpha);
    ASSERT_EQ(alpha, g.alpha) << "the case does not test what it says";
    canvas c(3, 3);
    c.set_color(1, 2, 3);
    c.transparent(true);
    ASSERT_TRUE(load_bytes(c, png_encode(7, 5, samples, g.spec)));
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(has_alpha(c), g.alpha);
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(3, 2));
    EXPECT_EQ(probe::colour(c), 0x010203);
    EXPECT_TRUE(probe::switch_on(c));
    if (g.alpha) {  // pixel() gives the colour alone
        EXPECT_EQ(c.pixel(1, 0), static_cast<int>(want.px[1] & 0xFFFFFF));
    }
}

INSTANTIATE_TEST_SUITE_P(Png, GoodPngs, ::testing::ValuesIn(good_pngs()),
                         [](const auto& info) { return info.param.name; });

// A palette index past the palette is black (stb would read memory it never
// set), and the file loads.
TEST(Png, AnIndexPastThePaletteIsBlack) {
    png_spec s{3, 4};
    s.palette = palette_of(3);
    const std::vector<std::uint16_t> samples = {0, 1, 2, 3, 15, 7};
    canvas c;
    ASSERT_TRUE(load_bytes(c, png_encode(3, 2, samples, s)));
    picture want(3, 2);
    for (int i = 0; i < 3; ++i) want.px[i] = static_cast<std::uint32_t>(s.palette[i][0] << 16 | s.palette[i][1] << 8 | s.palette[i][2]);
    EXPECT_TRUE(same_picture(c, want));
}

// The sprite of the tests below: a 4 x 3 picture of colours with alphas from
// none to all, stamped over two colours of background.
const std::uint32_t sprite_alphas[] = {0, 1, 64, 127, 128, 200, 254, 255, 255, 0, 90, 255};
const std::uint32_t sprite_colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080,
                                        0x123456, 0x000000, 0xFEDCBA, 0xFFFFFF, 0x7F7F7F, 0xAB01CD};

png_bytes sprite_file() {
    std::vector<std::uint16_t> samples;
    for (int i = 0; i < 12; ++i) {
        const std::uint32_t c = sprite_colours[i];
        samples.insert(samples.end(), {static_cast<std::uint16_t>(c >> 16), static_cast<std::uint16_t>((c >> 8) & 255),
                                       static_cast<std::uint16_t>(c & 255), static_cast<std::uint16_t>(sprite_alphas[i])});
    }
    return png_encode(4, 3, samples, png_spec{6, 8});
}

// The blend worked with a division, as the header documents it.
std::uint32_t blended(std::uint32_t s, std::uint32_t a, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= (((s >> shift) & 255) * a + ((d >> shift) & 255) * (255 - a) + 127) / 255 << shift;
    return out;
}

// The background: two colours, in columns, so a stamp that lands one
// pixel off shows.
picture background(int w, int h) {
    picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = x % 2 ? 0x204060u : 0xE0C0A0u;
    return p;
}

struct stamp_case {
    const char* name;
    int from_x, from_y, w, h, to_x, to_y;  // blitfrom's arguments
};

void PrintTo(const stamp_case& c, std::ostream* os) { *os << c.name; }

class AlphaStamps : public ::testing::TestWithParam<stamp_case> {};

// Over a canvas without alpha (a window's pixels are such a canvas) and
// over one with alpha (s over d), whole, in part and cut at the edges.
TEST_P(AlphaStamps, BlendEachPixelByItsAlpha) {
    const stamp_case& k = GetParam();
    canvas sprite;
    ASSERT_TRUE(load_bytes(sprite, sprite_file()));
    ASSERT_TRUE(has_alpha(sprite));
    for (bool transparent : {false, true}) {  // the black key leaves an alpha canvas as it is
        sprite.transparent(transparent);
        canvas c(9, 6);
        probe::write(c, background(9, 6));
        c.blitfrom(sprite, k.from_x, k.from_y, k.w, k.h, k.to_x, k.to_y);
        picture want = background(9, 6);
        const int fx = k.from_x == -1 ? 0 : k.from_x, fy = k.from_y == -1 ? 0 : k.from_y;
        const int bw = k.w == -1 ? 4 : k.w, bh = k.h == -1 ? 3 : k.h;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const int sx = fx + x, sy = fy + y, dx = k.to_x + x, dy = k.to_y + y;
                if (sx < 0 || sy < 0 || sx >= 4 || sy >= 3 || dx < 0 || dy < 0 || dx >= 9 || dy >= 6) continue;
                want.at(dx, dy) = blended(sprite_colours[sy * 4 + sx], sprite_alphas[sy * 4 + sx], want.at(dx, dy));
            }
        EXPECT_TRUE(same_picture(c, want)) << "transparent " << transparent;
    }
}

INSTANTIATE_TEST_SUITE_P(Png, AlphaStamps,
                         ::testing::Values(stamp_case{"Whole", -1, -1, -1, -1, 2, 1},
                                           stamp_case{"Part", 1, 1, 3, 2, 0, 0},
                                           stamp_case{"CutLeftAndTop", -1, -1, -1, -1, -2, -1},
                                           stamp_case{"CutRightAndBottom", -1, -1, -1, -1, 7, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows of every width the wide path takes in pieces of 8 and its rest, and
// alphas of every value: the fast blend gives the division's answer.
TEST(Png, WideStampsBlendAsTheRuleSays) {
    const int w = 40, h = 7;
    std::vector<std::uint16_t> samples;
    std::vector<std::uint32_t> colours, alphas;
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t c = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF, a = static_cast<std::uint32_t>(i * 7 % 256);
        colours.push_back(c);
        alphas.push_back(a);
        samples.insert(samples.end(), {static_cast<std::uint16_t>(c >> 16), static_cast<std::uint16_t>((c >> 8) & 255),
                                       static_cast<std::uint16_t>(c & 255), static_cast<std::uint16_t>(a)});
    }
    canvas sprite;
    ASSERT_TRUE(load_bytes(sprite, png_encode(w, h, samples, png_spec{6, 8})));
    for (int bw = 1; bw <= w; ++bw) {
        canvas c(w + 2, h);
        probe::write(c, background(w + 2, h));
        c << stamp(sprite, 0, 0, bw, h, 1, 0);
        picture want = background(w + 2, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < bw; ++x)
                want.at(x + 1, y) = blended(colours[y * w + x], alphas[y * w + x], want.at(x + 1, y));
        ASSERT_TRUE(same_picture(c, want)) << "width " << bw;
    }
}

// Onto a canvas with alpha: s over d, the colours weighted by what each
// covers; what the pen draws there is opaque.
TEST(Png, StampsOntoAlphaCombineTheAlphas) {
    canvas sprite, under;
    ASSERT_TRUE(load_bytes(sprite, sprite_file()));
    ASSERT_TRUE(load_bytes(under, sprite_file()));
    under << color(1, 2, 3) << move_to(3, 2) << dot;  // opaque
    under << stamp(sprite, 1, 0);
    picture want(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const int i = y * 4 + x;
            std::uint32_t d = sprite_colours[i], da = sprite_alphas[i];
            if (i == 11) d = 0x010203, da = 255;
            std::uint32_t out = d | (255 - da) << 24;
            if (x >= 1) {
                const std::uint32_t s = sprite_colours[i - 1], a = sprite_alphas[i - 1];
                if (a == 255) {
                    out = s;
                } else if (a > 0) {
                    const std::uint32_t wd = da * (255 - a), k2 = a * 255 + wd;
                    out = (255 - (a + (wd + 127) / 255)) << 24;
                    for (int shift : {16, 8, 0})
                        out |= ((((s >> shift) & 255) * a * 255 + ((d >> shift) & 255) * wd + k2 / 2) / k2) << shift;
                }
            }
            want.at(x, y) = out;
        }
    EXPECT_TRUE(same_picture(under, want));
}

// A stamp of an alpha canvas onto itself, overlapping: each pixel blended
// with what was there before the stamp, whichever way the block moves.
TEST(Png, AStampOntoItselfBlendsWhatWasThere) {
    for (const auto& [to_x, to_y] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{1, -1}}) {
        canvas sprite, apart, want;
        ASSERT_TRUE(load_bytes(sprite, sprite_file()));
        ASSERT_TRUE(load_bytes(apart, sprite_file()));
        ASSERT_TRUE(load_bytes(want, sprite_file()));
        sprite << stamp(sprite, to_x, to_y);
        want << stamp(apart, to_x, to_y);
        EXPECT_TRUE(same_picture(sprite, read(want))) << to_x << ", " << to_y;
    }
}

// The window's pixels have no alpha: a picture with alpha loaded into it is
// shown over black; every other drawing on an alpha canvas is opaque, and
// a canvas opened again has no alpha.
TEST(Png, TheWindowShowsAPictureWithAlphaOverBlack) {
    ASSERT_TRUE(load_bytes(gout, sprite_file()));
    EXPECT_FALSE(has_alpha(gout));
    picture want(4, 3);
    for (int i = 0; i < 12; ++i) want.px[i] = blended(sprite_colours[i], sprite_alphas[i], 0);
    EXPECT_TRUE(same_picture(gout, want));

    canvas c;
    ASSERT_TRUE(load_bytes(c, sprite_file()));
    c << color(9, 8, 7) << move_to(0, 0) << box(1, 0);
    c.blitfrom(canvas(1, 1), 0, 0, 1, 1, 3, 2);  // an opaque black pixel
    canvas over(4, 3);
    probe::write(over, background(4, 3));
    over << stamp(c, 0, 0);
    picture w2 = background(4, 3);
    for (int i = 0; i < 12; ++i) w2.px[i] = blended(sprite_colours[i], sprite_alphas[i], w2.px[i]);
    w2.px[0] = w2.px[1] = 0x090807;
    w2.px[11] = 0;
    EXPECT_TRUE(same_picture(over, w2));
    ASSERT_TRUE(c.open(2, 2));
    EXPECT_FALSE(has_alpha(c));
}

// ---- bad files ---------------------------------------------------------------

struct bad_png {
    std::string name;
    png_bytes file;
};

void PrintTo(const bad_png& c, std::ostream* os) { *os << c.name; }

// A file with bytes changed at `at`, its chunk's CRC made right again.
png_bytes changed(png_bytes b, std::size_t chunk, std::size_t at, std::initializer_list<unsigned char> v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    skorn_test::png_fix_crc(b, chunk);
    return b;
}

// A chunk's length changed, its bytes and CRC left as they were.
png_bytes with_length(png_bytes b, std::size_t chunk, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) b[chunk + static_cast<std::size_t>(i)] = static_cast<unsigned char>(n >> (24 - 8 * i));
    return b;
}

std::vector<bad_png> bad_pngs() {
    std::vector<bad_png> v;
    png_spec pal{3, 8};
    pal.palette = palette_of(6);
    pal.trns = {10, 20};
    const png_bytes good = png_encode(5, 3, samples_of({6, 8}, 5, 3, 256), {6, 8});
    const png_bytes indexed = png_encode(5, 3, samples_of(pal, 5, 3, 6), pal);
    const std::vector<std::size_t> at = skorn_test::png_chunks(indexed);  // IHDR PLTE tRNS IDAT IEND
    // Cut short anywhere in the signature and every chunk.
    for (std::size_t n = 0; n < indexed.size(); ++n)
        v.push_back({"TruncatedAt" + std::to_string(n), png_bytes(indexed.begin(), indexed.begin() + static_cast<std::ptrdiff_t>(n))});
    // A CRC wrong in each chunk.
    for (std::size_t c = 0; c < at.size(); ++c) {
        png_bytes b = indexed;
        const std::size_t end = c + 1 < at.size() ? at[c + 1] : b.size();
        b[end - 1] ^= 1;
        v.push_back({"BadCrcInChunk" + std::to_string(c), b});
        b = indexed;
        b[at[c] + 8] ^= 0x40;  // the data's first byte (IEND's: its CRC)
        v.push_back({"ChangedDataInChunk" + std::to_string(c), b});
    }
    v.push_back({"NotPng", changed(indexed, at[0], 1, {'p'})});
    const std::size_t ihdr = at[0];
    const std::pair<const char*, std::uint32_t> widths[] = {
        {"WidthZero", 0}, {"WidthOverTheMost", 16384}, {"WidthHuge", 0x7FFFFFFF}, {"WidthNegative", 0xFFFFFFFB}};
    for (const auto& [name, w] : widths)
        v.push_back({name, changed(good, ihdr, ihdr + 8, {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
                                                          static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w)})});
    const std::pair<const char*, std::uint32_t> heights[] = {{"HeightZero", 0}, {"HeightOverTheMost", 32768}, {"HeightHuge", 0x80000000}};
    for (const auto& [name, h] : heights)
        v.push_back({name, changed(good, ihdr, ihdr + 12, {static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
                                                           static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h)})});
    // The most a canvas takes, whose pixels the small IDAT cannot hold.
    v.push_back({"TheMostOfBothWithoutPixels", changed(good, ihdr, ihdr + 8, {0, 0, 0x3F, 0xFF, 0, 0, 0x7F, 0xFF})});
    v.push_back({"MorePixelsThanTheData", changed(good, ihdr, ihdr + 12, {0, 0, 0, 4})});
    v.push_back({"DepthOfType", changed(good, ihdr, ihdr + 16, {4})});
    v.push_back({"ColourType5", changed(good, ihdr, ihdr + 17, {5})});
    v.push_back({"Compression1", changed(good, ihdr, ihdr + 18, {1})});
    v.push_back({"Filter1", changed(good, ihdr, ihdr + 19, {1})});
    v.push_back({"Interlace2", changed(good, ihdr, ihdr + 20, {2})});
    v.push_back({"IhdrLength12", with_length(good, ihdr, 12)});
    {
        const std::vector<std::size_t> g = skorn_test::png_chunks(good);  // IHDR IDAT IEND
        const std::size_t idat = g[1] + 8;
        v.push_back({"ZlibHeaderBad", changed(good, g[1], idat, {0x78, 0x02})});
        v.push_back({"ZlibBlockType3", changed(good, g[1], idat + 2, {0x07})});
        v.push_back({"ZlibStoredLengthWrong", changed(good, g[1], idat + 5, {0x00})});
        v.push_back({"FilterType5", changed(good, g[1], idat + 7, {5})});
        png_bytes b = good;
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(g[2]), b.end());
        v.push_back({"NoIend", b});
        b = good;
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(g[1]), b.begin() + static_cast<std::ptrdiff_t>(g[2]));
        v.push_back({"NoIdat", b});
        v.push_back({"ChunkLengthOver2To31", with_length(good, g[1], 0x80000000u)});
        v.push_back({"ChunkTypeNotLetters", changed(good, g[1], g[1] + 4, {'I', 'D', '4', 'T'})});
        v.push_back({"UnknownCriticalChunk", changed(good, g[1], g[1] + 4, {'I', 'D', 'A', 'X'})});
        b = good;  // IEND first: nothing before the pixels
        std::rotate(b.begin() + 8, b.begin() + static_cast<std::ptrdiff_t>(g[2]), b.end());
        v.push_back({"IendFirst", b});
    }
    {
        png_bytes b = indexed;  // the palette left out
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at[1]), b.begin() + static_cast<std::ptrdiff_t>(at[2]));
        v.push_back({"PaletteMissing", b});
        v.push_back({"PaletteLengthNotThrees", with_length(indexed, at[1], 17)});
        png_spec longer = pal;
        longer.trns.assign(7, 9);
        v.push_back({"TrnsLongerThanPalette", png_encode(5, 3, samples_of(pal, 5, 3, 6), longer)});
        v.push_back({"TrnsLengthPastItsChunk", with_length(indexed, at[2], 7)});
    }
    return v;
}

// A canvas with something of everything to keep: pixels, pen, colour, switch.
struct kept {
    canvas c;
    picture pixels;
    kept() : c(7, 4) {
        c << color(3, 2, 1) << move_to(0, 0) << box(6, 3) << color(200, 100, 50) << move_to(2, 1) << dot;
        c.transparent(true);
        pixels = read(c);
    }
    void expect_unchanged() const {
        EXPECT_TRUE(same_picture(c, pixels));
        EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(2, 1));
        EXPECT_EQ(probe::colour(c), 0xC86432);
        EXPECT_TRUE(probe::switch_on(c));
        EXPECT_FALSE(has_alpha(c));
    }
};

class BadPngs : public ::testing::TestWithParam<bad_png> {};

TEST_P(BadPngs, AreRefusedAndChangeNothing) {
    kept k;
    EXPECT_FALSE(load_bytes(k.c, GetParam().file, "bad.png"));
    k.expect_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Png, BadPngs, ::testing::ValuesIn(bad_pngs()),
                         [](const auto& info) { return info.param.name; });

// A file goes no further than its IEND: what follows is not read and the
// picture loads.
TEST(Png, BytesAfterIendAreLeftAlone) {
    png_bytes b = sprite_file();
    b.insert(b.end(), 100000, 0xEE);
    canvas c;
    ASSERT_TRUE(load_bytes(c, b));
    canvas d;
    ASSERT_TRUE(load_bytes(d, sprite_file()));
    EXPECT_TRUE(same_picture(c, read(d)));
}

// ---- saving ------------------------------------------------------------------
// (A page offers a saved file as a download: nothing to read back there.)
#ifndef SKORN_TEST_PAGE

// A name ending in .png in any case saves a PNG: alpha kept for a canvas
// with alpha, RGB for one without; loaded back, the pixels are the same.
TEST(Png, SavedPngsLoadBackExactly) {
    canvas opaque(5, 4);
    probe::write(opaque, background(5, 4));
    opaque << color(255, 0, 0) << move_to(1, 1) << dot;
    canvas alpha;
    ASSERT_TRUE(load_bytes(alpha, sprite_file()));
    alpha << color(0, 0, 0) << move_to(0, 0) << dot;  // black and opaque
    for (const char* leaf : {"out.png", "out.PNG", "out.Png"})
        for (const canvas* c : {&opaque, &alpha}) {
            const std::string file = temp_name(leaf);
            ASSERT_TRUE(c->save(file));
            const png_bytes b = file_bytes(file);
            ASSERT_GT(b.size(), 26u);
            EXPECT_EQ(b[1], 'P');
            EXPECT_EQ(b[25], has_alpha(*c) ? 6 : 2) << "colour type";
            canvas back;
            ASSERT_TRUE(back.load(file));
            EXPECT_TRUE(same_picture(back, read(*c))) << leaf;
            EXPECT_EQ(has_alpha(back), has_alpha(*c));
            std::remove(file.c_str());
        }
}

// Any other name still saves a BMP, and a canvas with alpha saves its
// colours as the same canvas without alpha would.
TEST(Png, OtherNamesSaveBmpWithTheColoursAlone) {
    canvas alpha;
    ASSERT_TRUE(load_bytes(alpha, sprite_file()));
    canvas plain(4, 3);
    picture colours(4, 3);
    std::copy(std::begin(sprite_colours), std::end(sprite_colours), colours.px.begin());
    probe::write(plain, colours);
    const std::string a = temp_name("alpha.pngx"), p = temp_name("plain.bmp");
    ASSERT_TRUE(alpha.save(a));
    ASSERT_TRUE(plain.save(p));
    const png_bytes ab = file_bytes(a);
    EXPECT_EQ(ab.at(0), 'B');
    EXPECT_EQ(ab, file_bytes(p));
    std::remove(a.c_str());
    std::remove(p.c_str());
}

// A PNG that cannot be written leaves no file and what was there.
TEST(Png, AFailedPngSaveLeavesWhatWasThere) {
    canvas c(3, 3);
    EXPECT_FALSE(c.save(temp_name("no-such-folder/x.png")));
    const std::string file = temp_name("kept.png");
    write_file(file, {1, 2, 3});
    canvas none;
    EXPECT_FALSE(none.save(file));
    EXPECT_EQ(file_bytes(file), (png_bytes{1, 2, 3}));
    std::remove(file.c_str());
}
#endif

}  // namespace
