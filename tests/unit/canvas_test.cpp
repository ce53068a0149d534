// Off-screen canvases: making and refusing them, sharing by copies, stamping
// with clipping and transparency, BMP files, and what happens to canvases
// that have no pixels.
#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support.hpp"
#ifdef SKORN_TEST_MEMORY
#include "bmp_file.hpp"
#endif

using namespace skorn;
using skorn_test::picture;
using skorn_test::probe;
using skorn_test::read;
using skorn_test::same_picture;
using skorn_test::temp_name;
#if !defined(_WIN32)
using skorn_test::in_child;
#endif

namespace {

// A source whose every pixel tells where it came from: (x, y, 1) as a colour,
// and black where (x + y) % 3 == 0 so that transparency shows.
canvas patterned(int w, int h) {
    canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c << move_to(x, y) << ((x + y) % 3 ? color(x, y, 1) : color(0, 0, 0)) << dot;
    return c;
}

// Copies the block by hand into an expected picture.
void copy_block(picture& want, const picture& src, int sx, int sy, int w, int h, int dx, int dy,
                bool transparent) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = src.at(sx + x, sy + y);
            if (!(transparent && p == 0)) want.at(dx + x, dy + y) = p;
        }
}

// ---- a new canvas -----------------------------------------------------------

TEST(Offscreen, ANewCanvasIsBlackWithThePenInTheMiddle) {
    canvas c(100, 50);
    EXPECT_EQ(c.x(), 50);
    EXPECT_EQ(c.y(), 25);
    EXPECT_EQ(c.width(), 100);
    EXPECT_EQ(c.height(), 50);
    EXPECT_EQ(probe::colour(c), 0xFFFFFF);
    EXPECT_FALSE(probe::switch_on(c));
    EXPECT_TRUE(same_picture(c, picture(100, 50)));
}

struct size_case {
    int w, h;
    bool ok;
};

void PrintTo(const size_case& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class Sizes : public ::testing::TestWithParam<size_case> {};

TEST_P(Sizes, ZeroNegativeAndOversizedAreRefused) {
    const size_case& s = GetParam();
    canvas c(s.w, s.h);
    canvas d;
    EXPECT_EQ(d.open(static_cast<unsigned>(s.w), static_cast<unsigned>(s.h)), s.ok);
    for (canvas* k : {&c, &d}) {
        EXPECT_EQ(k->width(), s.ok ? s.w : 0);
        EXPECT_EQ(k->height(), s.ok ? s.h : 0);
        EXPECT_EQ(k->x(), s.ok ? s.w / 2 : 0);
        EXPECT_EQ(k->y(), s.ok ? s.h / 2 : 0);
        *k << move_to(0, 0) << line(5, 5) << box(1, 1) << dot;  // harmless either way
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Sizes,
                         ::testing::Values(size_case{1, 1, true}, size_case{16383, 1, true},
                                           size_case{1, 32767, true}, size_case{0, 0, false},
                                           size_case{0, 5, false}, size_case{5, 0, false},
                                           size_case{-1, 5, false}, size_case{5, -1, false},
                                           size_case{16384, 1, false}, size_case{1, 32768, false},
                                           size_case{INT_MIN, INT_MAX, false}, size_case{INT_MAX, INT_MAX, false}));

// ---- copies share pixels --------------------------------------------------------

TEST(Offscreen, CopiesShareThePixelsButNotThePen) {
    canvas c(10, 10);
    canvas d = c;
    d << move_to(1, 2) << color(0, 0, 255) << dot;
    picture want(10, 10);
    want.at(1, 2) = 0x0000FF;
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(c.x(), 5);  // c's own pen did not move
    canvas e;
    e = d;
    e << move_to(3, 3) << dot;  // e took d's colour along with its pixels
    want.at(3, 3) = 0x0000FF;
    EXPECT_TRUE(same_picture(c, want));
}

TEST(Offscreen, ACopyKeepsWorkingAfterTheOriginalIsGone) {
    auto* original = new canvas(6, 6);
    canvas copy = *original;
    delete original;
    copy << move_to(2, 2) << line(3, 0);
    picture want(6, 6);
    want.fill(2, 2, 5, 2, 0xFFFFFF);
    EXPECT_TRUE(same_picture(copy, want));
}

TEST(Offscreen, ReopeningGivesNewBlackPixelsAndLeavesCopiesTheOld) {
    canvas c(10, 10);
    c << color(0, 255, 0) << box(1, 1);
    canvas old = c;
    c.transparent(true);
    EXPECT_TRUE(c.open(30, 20));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(15, 10));
    EXPECT_TRUE(same_picture(c, picture(30, 20)));
    EXPECT_EQ(probe::colour(c), 0x00FF00);  // colour and switch stay
    EXPECT_TRUE(probe::switch_on(c));
    picture was(10, 10);
    was.fill(5, 5, 6, 6, 0x00FF00);
    EXPECT_TRUE(same_picture(old, was));
    old << move_to(0, 0) << dot;  // the old pixels still take drawing
    was.at(0, 0) = 0x00FF00;
    EXPECT_TRUE(same_picture(old, was));
}

#if defined(_WIN32)
PROCESS_MEMORY_COUNTERS memory_now() {
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof m;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
    return m;
}
long resident_kib() { return static_cast<long>(memory_now().WorkingSetSize / 1024); }
long virtual_kib() { return static_cast<long>(memory_now().PagefileUsage / 1024); }
#else
long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
#endif

// A program that makes a canvas per frame must run for hours: 20,000 canvases
// of 40 KB would hold 800 MB if the pixels were never given back.
TEST(Offscreen, PixelsAreGivenBackWithTheLastCopy) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "freed memory sits in quarantine here; LeakSanitizer checks this build instead";
#endif
    const long before = resident_kib();
    for (int i = 0; i < 20000; ++i) {
        canvas c(100, 100);
        canvas d = c;
        c.open(100, 100);
        d << dot;
    }
    EXPECT_LT(resident_kib() - before, 50 * 1024);
}

// Address space the process holds, in KiB: a big block that was only
// reserved, not yet written, shows here and not in the resident size.
#if !defined(_WIN32)
long virtual_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * (sysconf(_SC_PAGESIZE) / 1024);
}
#endif

// A copy within one canvas once went through a scratch picture kept for the
// next one, and now takes no memory of its own. It must never grow to the
// widest block ever copied by the tallest: a wide strip and then a tall one
// would take 16383 x 4096 pixels (256 MB), and 2 GB at the size limits, where
// a system that cannot give that much would leave every later copy within a
// canvas undone.
TEST(Offscreen, TheScratchForCopiesWithinACanvasStaysTheSizeOfABlock) {
    canvas wide(16383, 1), tall(1, 4096);
    wide.blitfrom(wide, 0, 0, -1, -1, 1, 0);
    const long before = virtual_kib();
    tall.blitfrom(tall, 0, 0, -1, -1, 0, 1);
    EXPECT_LT(virtual_kib() - before, 64 * 1024);
}

// ---- stamping ------------------------------------------------------------------

struct blit_case {
    const char* name;
    int x1, y1, x2, y2, x3, y3;
    int sx, sy, w, h, dx, dy;  // what arrives: w x h from (sx, sy) to (dx, dy); w = 0 for nothing
};

void PrintTo(const blit_case& c, std::ostream* os) { *os << c.name; }

class Blit : public ::testing::TestWithParam<blit_case> {};

// A 100 x 50 source onto a 200 x 120 target.
TEST_P(Blit, CopiesTheClippedBlockAndMovesNoPen) {
    const blit_case& b = GetParam();
    canvas src = patterned(100, 50), dst(200, 120);
    src << move_to(7, 8);
    dst << move_to(9, 10);
    dst.blitfrom(src, b.x1, b.y1, b.x2, b.y2, b.x3, b.y3);
    picture want(200, 120);
    copy_block(want, read(src), b.sx, b.sy, b.w, b.h, b.dx, b.dy, false);
    EXPECT_TRUE(same_picture(dst, want));
    EXPECT_EQ(std::make_pair(src.x(), src.y()), std::make_pair(7, 8));
    EXPECT_EQ(std::make_pair(dst.x(), dst.y()), std::make_pair(9, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Blit,
    ::testing::Values(
        blit_case{"whole", -1, -1, -1, -1, 10, 20, 0, 0, 100, 50, 10, 20},
        blit_case{"block_at_the_top_left", 0, 0, 10, 10, 5, 5, 0, 0, 10, 10, 5, 5},
        blit_case{"cut_by_the_source", 90, 0, 20, 20, 0, 0, 90, 0, 10, 20, 0, 0},
        blit_case{"cut_at_the_targets_right_edge", -1, -1, -1, -1, 150, 10, 0, 0, 50, 50, 150, 10},
        blit_case{"cut_at_the_targets_bottom", -1, -1, -1, -1, 0, 100, 0, 0, 100, 20, 0, 100},
        blit_case{"source_left_of_the_canvas_shifts", -5, 0, 20, 20, 0, 0, 0, 0, 15, 20, 5, 0},
        blit_case{"negative_size_reaches_the_edge", 10, 0, -5, 20, 0, 0, 10, 0, 90, 20, 0, 0},
        blit_case{"target_above_and_left", 0, 0, 20, 20, -5, -5, 5, 5, 15, 15, 0, 0},
        blit_case{"target_x_minus_one_is_a_position", 0, 0, 20, 20, -1, 0, 1, 0, 19, 20, 0, 0},
        blit_case{"far_target_does_not_wrap", 0, 0, 10, 10, 65546, 0, 0, 0, 0, 0, 0, 0},
        blit_case{"far_target_row_does_not_wrap", 0, 0, 10, 10, 0, 65556, 0, 0, 0, 0, 0, 0},
        blit_case{"size_past_16_bits_does_not_wrap", 0, 0, 65541, 10, 0, 0, 0, 0, 100, 10, 0, 0},
        blit_case{"wholly_outside_the_source", 100, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0},
        blit_case{"zero_size", 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},
        blit_case{"int_extremes_cancel_to_nothing", INT_MIN, 0, INT_MAX, 10, 0, 0, 0, 0, 0, 0, 0, 0},
        blit_case{"int_max_size", 0, 0, INT_MAX, INT_MAX, 0, 0, 0, 0, 100, 50, 0, 0},
        blit_case{"int_min_target", 0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 0, 0, 0, 0, 0},
        blit_case{"int_max_target", 0, 0, 10, 10, INT_MAX, INT_MAX, 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Blit, StampOntoTheScreen) {
    skorn_test::open_window(200, 120);
    gout << color(0, 0, 0) << move_to(0, 0) << box(199, 119) << move_to(33, 44);
    canvas c = patterned(100, 50);
    gout << stamp(c, 10, 20) << stamp(c, 0, 0, 10, 10, 150, 100);
    picture want(200, 120);
    copy_block(want, read(c), 0, 0, 100, 50, 10, 20, false);
    copy_block(want, read(c), 0, 0, 10, 10, 150, 100, false);
    EXPECT_TRUE(same_picture(gout, want));
    EXPECT_EQ(std::make_pair(gout.x(), gout.y()), std::make_pair(33, 44));
}

// The switch decides at every copy, whole canvas or block.
TEST(Blit, TransparencyFollowsTheSourcesSwitchAtEveryCopy) {
    canvas src = patterned(20, 10);
    const picture s = read(src);
    canvas dst(40, 30);
    dst << color(9, 9, 9) << move_to(0, 0) << box(39, 29);
    picture want(40, 30, 0x090909);

    dst << stamp(src, 0, 0);  // never transparent: black is copied
    copy_block(want, s, 0, 0, 20, 10, 0, 0, false);
    src.transparent(true);
    dst << stamp(src, 20, 0);  // whole and transparent: black left out
    copy_block(want, s, 0, 0, 20, 10, 20, 0, true);
    dst << stamp(src, 2, 1, 5, 5, 0, 12);  // a block strictly inside
    copy_block(want, s, 2, 1, 5, 5, 0, 12, true);
    src.transparent(false);
    dst << stamp(src, 20, 12);  // switched off again: black is copied again
    copy_block(want, s, 0, 0, 20, 10, 20, 12, false);
    EXPECT_TRUE(same_picture(dst, want));
}

TEST(Blit, ACopyWithinOneCanvasMovesTheBlockAsItWas) {
    for (bool transparent : {false, true}) {
        canvas c = patterned(30, 20);
        canvas alias = c;  // the same pixels under another canvas
        const picture before = read(c);
        picture want = before;
        c.transparent(transparent);
        alias.transparent(transparent);
        c.blitfrom(c, 0, 0, 20, 15, 5, 3);
        copy_block(want, before, 0, 0, 20, 15, 5, 3, transparent);
        const picture mid = want;
        c.blitfrom(alias, 5, 5, 20, 10, 0, 0);
        copy_block(want, mid, 5, 5, 20, 10, 0, 0, transparent);
        EXPECT_TRUE(same_picture(c, want)) << "transparent " << transparent;
    }
}

#ifndef SKORN_TEST_MEMORY
// The library copies pixels itself by the rule of SDL 1.2's blits, which its
// two implementations share: an opaque copy moves whole words; with black
// left out (colour key 0), exactly the words that are 0 are skipped and the
// others lose their top byte. Only pixels written from outside the library
// have a top byte, so these are written straight into the surfaces, and
// SDL's own blit of the same surfaces is the expectation.
SDL_Surface* clone(SDL_Surface* s) {
    SDL_Surface* c = SDL_CreateRGBSurface(0, s->w, s->h, 32, 0, 0, 0, 0);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(c->pixels) + y * c->pitch,
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(s->w) * 4);
    return c;
}

void put_words(SDL_Surface* s, const std::vector<std::uint32_t>& words) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x] =
                words[static_cast<std::size_t>(x * 3 + y * 5) % words.size()];
}

TEST(Blit, CopiesWordsAsSdlsOwnBlitDoesTopByteIncluded) {
    const std::vector<std::uint32_t> source_words = {0xAB123456u, 0xAB000000u, 0u,          0x00123456u,
                                                     0xFF000000u, 0x01000001u, 0x00FFFFFFu, 0xFFFFFFFFu};
    for (bool transparent : {false, true})
        for (bool within : {false, true}) {
            canvas src(13, 7), other(13, 7);
            canvas& dst = within ? src : other;
            put_words(probe::surface(src), source_words);
            put_words(probe::surface(other), {0xCD654321u, 0x00654321u});
            SDL_Surface* sdl_src = clone(probe::surface(src));
            SDL_Surface* sdl_dst = clone(probe::surface(dst));
            SDL_SetColorKey(sdl_src, transparent ? SDL_SRCCOLORKEY : 0, 0);

            src.transparent(transparent);
            dst.blitfrom(src, 1, 1, 9, 4, 3, 2);  // within one canvas: overlapping
            SDL_Rect from{1, 1, 9, 4}, to{3, 2, 0, 0};
            SDL_UpperBlit(sdl_src, &from, sdl_dst, &to);
            EXPECT_TRUE(same_picture(dst, read(sdl_dst))) << "transparent " << transparent << ", within " << within;
            SDL_FreeSurface(sdl_src);
            SDL_FreeSurface(sdl_dst);
        }
}
#else
// With no SDL to compare with, its blit's rule as words: an opaque copy
// moves them whole; with black left out, words that are exactly 0 are
// skipped and the others lose their top byte.
TEST(Blit, CopiesWordsAsSdlsOwnBlitDoesTopByteIncluded) {
    const std::uint32_t words[] = {0xAB123456u, 0xAB000000u, 0u, 0x00123456u, 0xFF000000u, 0xFFFFFFFFu};
    const std::uint32_t keyed[] = {0x00123456u, 0u, 0xCD654321u, 0x00123456u, 0u, 0x00FFFFFFu};
    for (bool transparent : {false, true}) {
        canvas src(6, 1), dst(6, 1);
        picture want(6, 1);
        for (int x = 0; x < 6; ++x) {
            skorn_test::put_word(src, x, 0, words[x]);
            skorn_test::put_word(dst, x, 0, 0xCD654321u);
            want.at(x, 0) = transparent ? keyed[x] : words[x];
        }
        src.transparent(transparent);
        dst << stamp(src, 0, 0);
        EXPECT_TRUE(same_picture(dst, want)) << "transparent " << transparent;
    }
}
#endif

#ifndef SKORN_TEST_PAGE
// A page saves by offering the picture as a download, never as a file it can
// read back (the browser tests hold the download to the desktop's bytes).
// ---- BMP files -------------------------------------------------------------------

std::vector<unsigned char> file_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef SKORN_TEST_MEMORY
// No SDL to read it: the tests' own reader of the files the library writes.
picture load_bmp(const std::string& file) { return program_test::load_bmp(file); }
#else
picture load_bmp(const std::string& file) {
    SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
    if (!loaded) return {};
    SDL_PixelFormat fmt{};
    fmt.BitsPerPixel = 32;
    fmt.BytesPerPixel = 4;
    fmt.Rmask = 0xFF0000, fmt.Gmask = 0xFF00, fmt.Bmask = 0xFF;
    fmt.Rshift = 16, fmt.Gshift = 8;
    SDL_Surface* s = SDL_ConvertSurface(loaded, &fmt, 0);
    picture p = read(s);
    SDL_FreeSurface(s);
    SDL_FreeSurface(loaded);
    return p;
}
#endif

TEST(Save, WritesAPictureThatReadsBackTheSame) {
    canvas c = patterned(100, 50);
    const std::string file = temp_name("save.bmp");
    const int pen_x = c.x();
    ASSERT_TRUE(c.save(file));
    EXPECT_EQ(c.x(), pen_x);
    EXPECT_TRUE(same_picture(load_bmp(file), read(c)));
    EXPECT_TRUE(c.save(file));  // overwrites
    std::remove(file.c_str());
}

TEST(Save, TheScreenSavesWhatWasDrawnSoFar) {
    skorn_test::open_window(64, 48);
    gout << color(0, 0, 0) << move_to(0, 0) << box(63, 47) << color(255, 128, 1) << move_to(3, 4) << line(20, 9);
    const std::string file = temp_name("screen.bmp");
    ASSERT_TRUE(gout.save(file));
    EXPECT_TRUE(same_picture(load_bmp(file), read(gout)));
    std::remove(file.c_str());
}

// The same file on every SDL 1.2, also after stamps with transparency: 24 bits
// without alpha (over SDL 2 a keyed surface came out as 32 bits whose black
// pixels were fully transparent). Stamps still leave black out afterwards.
TEST(Save, ACanvasStampedWithTransparencySavesAsAnyOther) {
    canvas c = patterned(10, 6);
    c.transparent(true);
    canvas before(10, 6);
    before << stamp(c, 0, 0);
    const std::string file = temp_name("keyed.bmp");
    ASSERT_TRUE(c.save(file));
    std::ifstream in(file, std::ios::binary);
    char head[30] = {};
    in.read(head, sizeof head);
    EXPECT_EQ(head[28], 24) << "bits per pixel";
    EXPECT_TRUE(same_picture(load_bmp(file), read(c)));
    std::remove(file.c_str());

    canvas after(10, 6);
    after << color(9, 9, 9) << move_to(0, 0) << box(9, 5) << stamp(c, 0, 0);
    EXPECT_EQ(read(after).at(0, 0), 0x090909u);  // (0, 0) is black in the pattern
    EXPECT_EQ(read(after).at(1, 0), read(c).at(1, 0));
}

#ifndef SKORN_TEST_MEMORY
// The library writes its files itself: byte for byte what SDL's own writer
// makes of the same surface, whatever padding the row width needs.
TEST(Save, TheBytesAreSdls) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 2}, std::pair{4, 4}, std::pair{5, 7},
                        std::pair{61, 37}, std::pair{16383, 1}, std::pair{1, 700}}) {
        canvas c = patterned(w, h);
        const std::string ours = temp_name("ours.bmp"), sdls = temp_name("sdls.bmp");
        ASSERT_TRUE(c.save(ours));
        SDL_Surface* s = probe::surface(c);
        SDL_SetColorKey(s, 0, 0);
        ASSERT_EQ(SDL_SaveBMP(s, sdls.c_str()), 0);
        EXPECT_EQ(file_bytes(ours), file_bytes(sdls)) << w << "x" << h;
        std::remove(ours.c_str());
        std::remove(sdls.c_str());
    }
}
#endif

// ---- saving over a file that is there ------------------------------------------------

// POSIX's files: permissions, limits, FIFOs and links (the Windows build's
// own tests save over files there).
#if !defined(_WIN32)
// A folder of its own, emptied and removed at the end, so that whatever a
// save leaves beside its file shows.
class SaveOver : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = ::testing::TempDir() + "skorn-save-XXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        file = dir + "/picture.bmp";
        canvas old(3, 2);
        old << color(1, 2, 3) << dot;
        ASSERT_TRUE(old.save(file));
        old_bytes = file_bytes(file);
    }
    void TearDown() override {
        for (const std::string& e : entries()) std::remove((dir + "/" + e).c_str());
        rmdir(dir.c_str());
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
            closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir, file;
    std::vector<unsigned char> old_bytes;
};

TEST_F(SaveOver, ReplacesTheFileWholeAndKeepsItsPermissions) {
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    canvas c = patterned(30, 20);
    ASSERT_TRUE(c.save(file));
    EXPECT_TRUE(same_picture(load_bmp(file), read(c)));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"picture.bmp"});
}

// A full disk, as a file size limit: the save fails part way through its
// writing, and the old picture stays as it was with nothing left beside it.
TEST_F(SaveOver, AFullDiskKeepsTheOldFile) {
    canvas big = patterned(200, 100);  // a 60,054-byte file
    const int status = in_child([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        return big.save(file) ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "1: the save said it worked";
    EXPECT_TRUE(file_bytes(file) == old_bytes) << "now " << file_bytes(file).size() << " bytes";
    EXPECT_EQ(entries(), std::vector<std::string>{"picture.bmp"});
}

// Out of memory: the save either works whole or leaves the old file.
TEST_F(SaveOver, RunningOutOfMemoryKeepsTheOldFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
    canvas big = patterned(1500, 1000);  // 4.5 MB of file
    const int status = in_child([&] {
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{now + (2 << 20), now + (2 << 20)};  // 2 MB to spare
        setrlimit(RLIMIT_AS, &limit);
        return big.save(file) ? 1 : 0;
    });
    ASSERT_TRUE(status == 0 || status == 1) << status;
    if (status == 1)
        EXPECT_TRUE(same_picture(load_bmp(file), read(big)));
    else
        EXPECT_TRUE(file_bytes(file) == old_bytes) << "now " << file_bytes(file).size() << " bytes";
    EXPECT_EQ(entries(), std::vector<std::string>{"picture.bmp"});
}

// A FIFO would block a writer until a reader comes; a folder or a device is
// no picture file. Each is refused at once and left as it was.
TEST_F(SaveOver, WhatIsNotARegularFileIsRefusedAtOnce) {
    const std::string fifo = dir + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    canvas c(4, 4);
    EXPECT_EQ(in_child([&] { return c.save(fifo) ? 1 : 0; }), 0) << "1: it said it worked; 142: it hung";
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(c.save(dir));
    EXPECT_FALSE(c.save(dir + "/"));
    EXPECT_FALSE(c.save("/dev/null"));
    EXPECT_FALSE(c.save(""));
    EXPECT_EQ(entries(), (std::vector<std::string>{"fifo.bmp", "picture.bmp"}));
    EXPECT_TRUE(file_bytes(file) == old_bytes);
}

// A name that is a link: the picture goes where it points, the link stays.
TEST_F(SaveOver, ALinkKeepsPointingAtTheNewPicture) {
    const std::string link = dir + "/link.bmp";
    ASSERT_EQ(symlink("picture.bmp", link.c_str()), 0);
    canvas c = patterned(7, 5);
    ASSERT_TRUE(c.save(link));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(same_picture(load_bmp(file), read(c)));
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.bmp", "picture.bmp"}));
}
#endif

TEST(Save, FailsWithoutAFolderOrASurfaceOrWithANulInTheName) {
    canvas c(4, 4);
    EXPECT_FALSE(c.save("/nonexistent-folder/x.bmp"));
    EXPECT_FALSE(canvas().save(temp_name("none.bmp")));
    const std::string file = temp_name("nul.bmp");
    EXPECT_FALSE(c.save(file + std::string(1, '\0') + "tail"));
    EXPECT_FALSE(std::ifstream(file).good());
}

#endif  // SKORN_TEST_PAGE

// ---- canvases without pixels -------------------------------------------------------

TEST(NoSurface, EveryOperationDoesNothing) {
    canvas none;
    canvas refused(-3, 7);
    canvas real = patterned(8, 8);
    const picture before = read(real);
    for (canvas* c : {&none, &refused}) {
        *c << color(255, 0, 0) << move_to(0, 0) << skorn::move(1, 1) << dot << line(3, 3) << line_to(0, 0)
           << box(0, 0) << box_to(0, 0) << text("abc") << stamp(real, 0, 0);
        c->draw_text("x\ny");
        c->transparent(true);
        EXPECT_EQ(std::make_pair(c->x(), c->y()), std::make_pair(0, 0));
        EXPECT_FALSE(c->save(temp_name("none.bmp")));
        real << stamp(*c, 0, 0);
        real.blitfrom(*c, -1, -1, -1, -1, 0, 0);
        c->refresh();
    }
    EXPECT_TRUE(same_picture(real, before));
}

#ifndef SKORN_TEST_MEMORY
// ---- surfaces with padded rows or that must be locked ------------------------------

TEST(Surfaces, RowsPaddedPastTheWidthAndLockingAreHonoured) {
    constexpr int w = 10, h = 20, pitch_words = 13;
    std::vector<std::uint32_t> mem(pitch_words * h, 0xABCDEF);
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(mem.data(), w, h, 32, pitch_words * 4, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(s, nullptr);
    s->flags |= SDL_ASYNCBLIT;  // a software surface that SDL says must be locked
    ASSERT_TRUE(SDL_MUSTLOCK(s));
    {
        canvas c;
        probe::attach_to(c, s, false);
        c << color(0, 0, 0) << move_to(0, 0) << box(9, 19) << color(255, 0, 0) << move_to(0, 3) << line(30, 0)
          << move_to(9, 19) << dot << move_to(0, 16) << text("W");
    }
    EXPECT_EQ(s->locked, 0);
    for (int y = 0; y < h; ++y)
        for (int x = w; x < pitch_words; ++x) EXPECT_EQ(mem[y * pitch_words + x], 0xABCDEFu) << x << "," << y;
    for (int x = 0; x < w; ++x) EXPECT_EQ(mem[3 * pitch_words + x], 0xFF0000u) << x;
    EXPECT_EQ(mem[19 * pitch_words + 9], 0xFF0000u);
    SDL_FreeSurface(s);
}
#endif

}  // namespace
