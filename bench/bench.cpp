// bench.cpp - the library's drawing and events against the raw limit and a
// peer library, each pair in one process on the same surfaces.
//
//   skorn_bench [benchmark options]   timed pairs (Google Benchmark); each
//                                     pair reports lib_ns and peer_ns per
//                                     operation and their ratio
//   skorn_bench --count               each kernel once, marked for callgrind
//                                     (see counts.py, which runs it)
//   skorn_bench --tick-delay N        N ticks of a real 10 ms timer: the delay
//                                     from a tick's firing to gin >> ev
//   skorn_bench --refresh N           N refreshes of an 800 x 600 window
//                                     (see refresh-check.sh, for X)
//
// Both sides of a pair run alternately within each iteration and each pass
// is timed on its own, so both see the same load; the medians are compared.
// Noise from other processes on the machine moves both sides alike.
#include <SDL.h>
#ifdef SKORN_BENCH_PEER
#include <SDL_gfxPrimitives.h>
#endif
#ifdef SKORN_BENCH_SFML
#include <SFML/Graphics/Image.hpp>
#endif
#ifdef SKORN_BENCH_CALLGRIND
#include <valgrind/callgrind.h>
#endif
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "pictures.hpp"
#include "probe.hpp"

using namespace skorn;

namespace {

// Headless unless told otherwise. This runs before the library starts SDL;
// without it SDL would fall back to drawing in the terminal.
__attribute__((constructor(101))) void default_to_the_dummy_video_driver() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}

// Reaches a canvas's SDL surface, for the other side of each pair.
struct probe : skorn_test::canvas_probe {
    static SDL_Surface* surface(const canvas& c) { return reinterpret_cast<SDL_Surface*>(record_of(c).native); }
};

SDL_Surface* screen() { return SDL_GetVideoSurface(); }

std::uint32_t* pixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch) + x;
}

std::ptrdiff_t stride(SDL_Surface* s) { return s->pitch / 4; }

// The window at the size and zoom a case needs; reopened only when they change.
int zoomed = 1;
void window(int w, int h, int zoom = 1) {
    if (gout.width() == w && gout.height() == h && zoomed == zoom) return;
    gout.zoom(zoom);
    gout.open(static_cast<unsigned>(w), static_cast<unsigned>(h));
    zoomed = zoom;
}

// One comparison: the library's kernel against the other side, each doing
// `ops` operations per pass. `prepare` runs before each pass, untimed.
struct pair_case {
    std::string name;
    std::string peer_name;
    double ops;
    std::function<void()> setup;
    std::function<void()> lib;
    std::function<void()> peer;
    std::function<void()> prepare = [] {};
};

// ---------------------------------------------------------------------------
// 1. Dots: the fire program's inner loop
// ---------------------------------------------------------------------------

int heat[130][100];

void fill_heat() {
    for (int x = 0; x < 130; ++x)
        for (int y = 0; y < 100; ++y) heat[x][y] = (x * 7 + y * 13) % 255;
}

__attribute__((noinline)) void dots_lib() {
    for (int x = 0; x < 130; ++x)
        for (int y = 0; y < 100; ++y) {
            int v = heat[x][y];
            gout << move_to(x, y) << color(v, v / 5, 0) << dot;
        }
}

}  // namespace

// The raw loop, vectorised as the compiler likes (raw.cpp) and not (scalar.cpp).
void dots_raw(std::uint32_t* __restrict first, std::ptrdiff_t st, const int (&heat)[130][100]);
void dots_raw_scalar(std::uint32_t* __restrict first, std::ptrdiff_t st, const int (&heat)[130][100]);

namespace {

void dots_raw_vector() {
    SDL_Surface* s = screen();
    dots_raw(pixel(s, 0, 0), stride(s), heat);
}

void dots_raw_one_by_one() {
    SDL_Surface* s = screen();
    dots_raw_scalar(pixel(s, 0, 0), stride(s), heat);
}

// ---------------------------------------------------------------------------
// 2. Lines
// ---------------------------------------------------------------------------

struct slope {
    const char* name;
    int dx, dy;   // each line's vector
    int sx, sy;   // how far apart the starts of successive lines are
};
constexpr slope slopes[] = {{"flat", 600, 150, 0, 2}, {"steep", 150, 500, 2, 0}, {"diagonal", 500, 500, 2, 0}};
constexpr int lines_per_pass = 20;

double line_pixels(const slope& s) { return lines_per_pass * (std::max(std::abs(s.dx), std::abs(s.dy)) + 1.0); }

__attribute__((noinline)) void lines_lib(const slope& s) {
    gout << color(200, 100, 50);
    for (int k = 0; k < lines_per_pass; ++k) gout << move_to(50 + k * s.sx, 50 + k * s.sy) << line(s.dx, s.dy);
}

// The library's walk with nothing but the stores: the error term starts at 0
// and the side shift comes late in each run, as in the library.
__attribute__((noinline)) void lines_raw(const slope& s) {
    SDL_Surface* sf = screen();
    const std::ptrdiff_t st = stride(sf);
    const std::uint32_t clr = 0xC86432;
    const int ax = std::abs(s.dx), ay = std::abs(s.dy);
    const bool x_main = ax >= ay;
    const std::ptrdiff_t xstep = s.dx > 0 ? 1 : -1, ystep = s.dy > 0 ? st : -st;
    const std::ptrdiff_t main_step = x_main ? xstep : ystep, side_step = x_main ? ystep : xstep;
    const int steps = x_main ? ax : ay, shifts = x_main ? ay : ax;
    for (int k = 0; k < lines_per_pass; ++k) {
        std::uint32_t* p = pixel(sf, 50 + k * s.sx, 50 + k * s.sy);
        *p = clr;
        int len = 0;
        for (int i = 0; i < steps; ++i) {
            p += main_step;
            len += shifts;
            if (len >= steps) {
                p += side_step;
                len -= steps;
            }
            *p = clr;
        }
    }
}

#ifdef SKORN_BENCH_PEER
__attribute__((noinline)) void lines_gfx(const slope& s) {
    SDL_Surface* sf = screen();
    for (int k = 0; k < lines_per_pass; ++k) {
        const int x = 50 + k * s.sx, y = 50 + k * s.sy;
        lineRGBA(sf, static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Sint16>(x + s.dx),
                 static_cast<Sint16>(y + s.dy), 200, 100, 50, 255);
    }
}
#endif

// ---------------------------------------------------------------------------
// 3. Boxes
// ---------------------------------------------------------------------------

struct box_size {
    const char* name;
    int w, h;
    int count;  // boxes per pass
};
constexpr box_size box_sizes[] = {
    {"4x4", 4, 4, 1000}, {"6x6", 6, 6, 1000}, {"100x100", 100, 100, 100}, {"800x600", 800, 600, 1}};
constexpr const box_size& box_100 = box_sizes[2];

// Successive boxes walk across the window, row by row, as drops do.
void box_place(const box_size& b, int k, int& x, int& y) {
    const int across = (800 - b.w) / 7 + 1;
    x = (k % across) * 7;
    y = (k / across * 5) % (600 - b.h + 1);
}

__attribute__((noinline)) void boxes_lib(const box_size& b) {
    gout << color(128, 128, 128);
    for (int k = 0; k < b.count; ++k) {
        int x, y;
        box_place(b, k, x, y);
        gout << move_to(x, y) << box(b.w - 1, b.h - 1);
    }
}

__attribute__((noinline)) void boxes_sdl(const box_size& b) {
    SDL_Surface* s = screen();
    for (int k = 0; k < b.count; ++k) {
        int x, y;
        box_place(b, k, x, y);
        SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(b.w), static_cast<Uint16>(b.h)};
        SDL_FillRect(s, &r, 0x808080);
    }
}

// The limit for a box's rows: the C library's own fills and copies, chosen
// for the processor when the program starts. One wmemset a row; or the
// first row stored and copied into the others by memcpy, as raylib's
// ImageDrawRectangle does (raylib has no Debian package to compare with).
__attribute__((noinline)) void boxes_wmemset(const box_size& b) {
    SDL_Surface* s = screen();
    for (int k = 0; k < b.count; ++k) {
        int x, y;
        box_place(b, k, x, y);
        for (int r = 0; r < b.h; ++r)
            std::wmemset(reinterpret_cast<wchar_t*>(pixel(s, x, y + r)), static_cast<wchar_t>(0x808080),
                         static_cast<std::size_t>(b.w));
    }
}

__attribute__((noinline)) void boxes_first_row_memcpy(const box_size& b) {
    SDL_Surface* s = screen();
    for (int k = 0; k < b.count; ++k) {
        int x, y;
        box_place(b, k, x, y);
        std::uint32_t* first = pixel(s, x, y);
        for (int i = 0; i < b.w; ++i) first[i] = 0x808080;
        for (int r = 1; r < b.h; ++r) std::memcpy(pixel(s, x, y + r), first, static_cast<std::size_t>(b.w) * 4);
    }
}

// Rectangles by size and clearing take the box's fill after their own
// clipping: the same sizes and places as the boxes, and the whole window.
__attribute__((noinline)) void rects_lib(const box_size& b) {
    gout << color(128, 128, 128);
    for (int k = 0; k < b.count; ++k) {
        int x, y;
        box_place(b, k, x, y);
        gout << move_to(x, y) << fill_rect(b.w, b.h);
    }
}

__attribute__((noinline)) void clear_lib() { gout << clear(128, 128, 128); }

__attribute__((noinline)) void clear_by_box() { gout << color(128, 128, 128) << move_to(0, 0) << box(799, 599); }

// The same whole-window fill, black, in SDL's loop and in memset.
__attribute__((noinline)) void fill_sdl_black() {
    SDL_Rect r{0, 0, 800, 600};
    SDL_FillRect(screen(), &r, 0);
}

__attribute__((noinline)) void fill_memset_black() {
    SDL_Surface* s = screen();
    for (int y = 0; y < 600; ++y) std::memset(pixel(s, 0, y), 0, 800 * 4);
}

// ---------------------------------------------------------------------------
// 4. Text
// ---------------------------------------------------------------------------

const std::string line40 = "Sphinx of black quartz, judge my vow 012";
constexpr int text_lines = 10;

__attribute__((noinline)) void text_lib() {
    gout << color(255, 255, 255);
    for (int k = 0; k < text_lines; ++k) gout << move_to(10, 20 + 20 * k) << text(line40);
}

#ifdef SKORN_BENCH_PEER
// Its cells are 8 x 8 with y at the top; ours stand on the pen's row.
__attribute__((noinline)) void text_gfx() {
    SDL_Surface* s = screen();
    for (int k = 0; k < text_lines; ++k)
        stringRGBA(s, 10, static_cast<Sint16>(20 + 20 * k - 13), line40.c_str(), 255, 255, 255, 255);
}
#endif

// ---------------------------------------------------------------------------
// 5. Stamps
// ---------------------------------------------------------------------------

// The opaque stamps are filled boxes; the transparent ones are half black,
// a chequerboard of 10 x 10 squares, and SDL's side copies them with colour
// key 0 (the library no longer tells SDL about the switch: it copies itself).
struct stamp_set {
    canvas* small = nullptr;  // 100 x 100
    canvas* whole = nullptr;  // 800 x 600
};
stamp_set opaque, keyed;
constexpr int small_stamps = 12;

canvas* chequered(int w, int h) {
    auto* c = new canvas(w, h);
    for (int y = 0; y < h; y += 10)
        for (int x = (y / 10 % 2) * 10; x < w; x += 20)
            *c << color(200, 60 + x % 100, 30) << move_to(x, y) << box(9, 9);
    c->transparent(true);
    SDL_SetColorKey(probe::surface(*c), SDL_SRCCOLORKEY, 0);
    return c;
}

void make_stamps() {
    if (opaque.small) return;
    opaque.small = new canvas(100, 100);
    opaque.whole = new canvas(800, 600);
    *opaque.small << color(10, 200, 30) << move_to(0, 0) << box(99, 99);
    *opaque.whole << color(30, 10, 200) << move_to(0, 0) << box(799, 599);
    keyed.small = chequered(100, 100);
    keyed.whole = chequered(800, 600);
}

__attribute__((noinline)) void stamps_lib(const stamp_set& set, int size) {
    if (size == 100) {
        for (int k = 0; k < small_stamps; ++k) gout << stamp(*set.small, 60 * k, 3 * k);
    } else {
        gout << stamp(*set.whole, 0, 0);
    }
}

__attribute__((noinline)) void stamps_sdl(const stamp_set& set, int size) {
    SDL_Surface* d = screen();
    if (size == 100) {
        SDL_Surface* s = probe::surface(*set.small);
        for (int k = 0; k < small_stamps; ++k) {
            SDL_Rect dr{static_cast<Sint16>(60 * k), static_cast<Sint16>(3 * k), 0, 0};
            SDL_BlitSurface(s, nullptr, d, &dr);
        }
    } else {
        SDL_Rect dr{0, 0, 0, 0};
        SDL_BlitSurface(probe::surface(*set.whole), nullptr, d, &dr);
    }
}

// Small sprites: many 32 x 32 opaque stamps spread over the window, against
// a memcpy of each row and against SFML's sf::Image::copy (a memcpy a row
// too) of a 32 x 32 image into an 800 x 600 one.
constexpr int sprite_stamps = 100;
canvas* sprite = nullptr;

void sprite_place(int k, int& x, int& y) {
    x = k * 7 % (800 - 32);
    y = k * 5 % (600 - 32);
}

void make_sprite() {
    if (sprite) return;
    sprite = new canvas(32, 32);
    *sprite << color(200, 120, 40) << move_to(0, 0) << box(31, 31) << color(20, 40, 220) << move_to(8, 8)
            << box(15, 15);
}

__attribute__((noinline)) void sprites_lib() {
    for (int k = 0; k < sprite_stamps; ++k) {
        int x, y;
        sprite_place(k, x, y);
        gout << stamp(*sprite, x, y);
    }
}

__attribute__((noinline)) void sprites_memcpy() {
    SDL_Surface* s = probe::surface(*sprite);
    SDL_Surface* d = screen();
    for (int k = 0; k < sprite_stamps; ++k) {
        int x, y;
        sprite_place(k, x, y);
        for (int r = 0; r < 32; ++r) std::memcpy(pixel(d, x, y + r), pixel(s, 0, r), 32 * 4);
    }
}

#ifdef SKORN_BENCH_SFML
sf::Image* sfml_window = nullptr;
sf::Image* sfml_sprite = nullptr;

void make_sfml_sprite() {
    if (sfml_window) return;
    sfml_window = new sf::Image;
    sfml_window->create(800, 600, sf::Color::Black);
    sfml_sprite = new sf::Image;
    sfml_sprite->create(32, 32, sf::Color(200, 120, 40));
}

__attribute__((noinline)) void sprites_sfml() {
    for (int k = 0; k < sprite_stamps; ++k) {
        int x, y;
        sprite_place(k, x, y);
        sfml_window->copy(*sfml_sprite, static_cast<unsigned>(x), static_cast<unsigned>(y));
    }
}
#endif

__attribute__((noinline)) void copy_memcpy() {
    SDL_Surface* s = probe::surface(*opaque.whole);
    SDL_Surface* d = screen();
    for (int y = 0; y < 600; ++y) std::memcpy(pixel(d, 0, y), pixel(s, 0, y), 800 * 4);
}

// ---------------------------------------------------------------------------
// 6. Events
// ---------------------------------------------------------------------------

constexpr int events_per_pass = 100;  // SDL's queue holds 127

void push_ticks() {
    for (int i = 0; i < events_per_pass; ++i) {
        SDL_Event e{};
        e.user.type = SDL_USEREVENT;
        e.user.code = i + 1;
        SDL_PushEvent(&e);
    }
}

void push_keys() {
    for (int i = 0; i < events_per_pass; ++i) {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_a;
        e.key.keysym.unicode = 'a';
        SDL_PushEvent(&e);
    }
}

__attribute__((noinline)) void events_lib() {
    event ev;
    for (int i = 0; i < events_per_pass; ++i) gin >> ev;
    benchmark::DoNotOptimize(ev);
}

__attribute__((noinline)) void events_sdl() {
    SDL_Event e;
    for (int i = 0; i < events_per_pass; ++i) SDL_WaitEvent(&e);
    benchmark::DoNotOptimize(e);
}

// Game input: a poll of an empty queue and a look at a held key, as a game
// loop does many times a frame; SDL's own empty poll beside them.
void empty_queue() {
    window(100, 100);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    event ev;
    while (gin.poll(ev)) {
    }
}

void input_poll_empty(benchmark::State& st) {
    empty_queue();
    event ev;
    for (auto _ : st) benchmark::DoNotOptimize(gin.poll(ev));
}

void input_held(benchmark::State& st) {
    empty_queue();
    for (auto _ : st) benchmark::DoNotOptimize(gin.held(key_left));
}

void input_sdl_poll_empty(benchmark::State& st) {
    empty_queue();
    SDL_Event e;
    for (auto _ : st) benchmark::DoNotOptimize(SDL_PollEvent(&e));
}

// ---------------------------------------------------------------------------
// 7. A zoomed window: the fire programs' 130 x 100 shown 4 times as big
// ---------------------------------------------------------------------------

// The same picture as an SDL surface, for SDL's own nearest-pixel stretch.
SDL_Surface* zoom_source = nullptr;

void zoomed_fire_window() {
    window(130, 100, 4);
    fill_heat();
    dots_lib();
    if (!zoom_source) zoom_source = SDL_CreateRGBSurface(0, 130, 100, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_BlitSurface(probe::surface(gout), nullptr, zoom_source, nullptr);
}

__attribute__((noinline)) void zoom_lib() { gout << refresh; }

__attribute__((noinline)) void zoom_sdl() {
    SDL_SoftStretch(zoom_source, nullptr, screen(), nullptr);
    SDL_Flip(screen());
}

// ---------------------------------------------------------------------------
// 8. Shapes
// ---------------------------------------------------------------------------

// Circles of one radius, or triangles of one size, spread over the window;
// all of each shape inside, so both sides draw the same shapes whole.
struct shape_set {
    const char* name;
    int size;   // radius, or the triangle's width (its height is 3/4 of it)
    int count;  // shapes per pass
};
constexpr shape_set circle_sets[] = {{"r5", 5, 500}, {"r50", 50, 20}, {"r250", 250, 1}};
constexpr shape_set triangle_sets[] = {{"w12", 12, 500}, {"w120", 120, 20}, {"w560", 560, 1}};

// Where shape k of a set goes: its top-left corner, with room for `span`.
void shape_place(int span, int k, int& x, int& y) {
    const int across = std::max((800 - span) / 9, 1);
    x = (k % across) * 9 % (800 - span);
    y = (k / across * 7) % (600 - span);
}

enum class shape_kind { circle, filled_circle, filled_triangle };

__attribute__((noinline)) void shapes_lib(const shape_set& s, shape_kind kind) {
    gout << color(40, 180, 90);
    const int t = s.size, th = s.size * 3 / 4;
    for (int k = 0; k < s.count; ++k) {
        int x, y;
        if (kind == shape_kind::filled_triangle) {
            shape_place(t, k, x, y);
            gout << move_to(x, y + th) << fill_triangle(t, 0, t / 3, -th);
        } else {
            shape_place(2 * s.size + 1, k, x, y);
            gout << move_to(x + s.size, y + s.size);
            if (kind == shape_kind::circle)
                gout << circle(s.size);
            else
                gout << fill_circle(s.size);
        }
    }
}

#ifdef SKORN_BENCH_PEER
__attribute__((noinline)) void shapes_gfx(const shape_set& s, shape_kind kind) {
    SDL_Surface* sf = screen();
    const int t = s.size, th = s.size * 3 / 4;
    for (int k = 0; k < s.count; ++k) {
        int x, y;
        if (kind == shape_kind::filled_triangle) {
            shape_place(t, k, x, y);
            filledTrigonRGBA(sf, static_cast<Sint16>(x), static_cast<Sint16>(y + th), static_cast<Sint16>(x + t),
                             static_cast<Sint16>(y + th), static_cast<Sint16>(x + t / 3), static_cast<Sint16>(y), 40,
                             180, 90, 255);
        } else {
            shape_place(2 * s.size + 1, k, x, y);
            const auto cx = static_cast<Sint16>(x + s.size), cy = static_cast<Sint16>(y + s.size);
            const auto r = static_cast<Sint16>(s.size);
            if (kind == shape_kind::circle)
                circleRGBA(sf, cx, cy, r, 40, 180, 90, 255);
            else
                filledCircleRGBA(sf, cx, cy, r, 40, 180, 90, 255);
        }
    }
}
#endif

// The pixels one pass of the library's shapes covers (counted once, with
// overlaps counted as often as drawn): the unit of a shape case.
double shape_pixels(const shape_set& s, shape_kind kind) {
    canvas c(800, 600);
    c << move_to(400, 300);
    if (kind == shape_kind::filled_triangle)
        c << fill_triangle(s.size, 0, s.size / 3, -s.size * 3 / 4);
    else if (kind == shape_kind::circle)
        c << circle(s.size);
    else
        c << fill_circle(s.size);
    double n = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) n += c.pixel(x, y) != 0;
    return n * s.count;
}

// ---------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------

std::vector<pair_case> cases() {
    std::vector<pair_case> all;
    const auto big = [] { window(800, 600); };
    const auto grid = [] { window(130, 100); fill_heat(); };
    all.push_back({"dots/fire_grid", "raw", 130 * 100, grid, dots_lib, dots_raw_vector});
    all.push_back({"dots/fire_grid", "raw_scalar", 130 * 100, grid, dots_lib, dots_raw_one_by_one});
    for (const slope& s : slopes) {
        all.push_back({std::string("lines/") + s.name, "raw", line_pixels(s), big, [&s] { lines_lib(s); },
                       [&s] { lines_raw(s); }});
#ifdef SKORN_BENCH_PEER
        all.push_back({std::string("lines/") + s.name, "sdl_gfx", line_pixels(s), big, [&s] { lines_lib(s); },
                       [&s] { lines_gfx(s); }});
#endif
    }
    for (const box_size& b : box_sizes)
        all.push_back({std::string("boxes/") + b.name, "SDL_FillRect", static_cast<double>(b.count), big,
                       [&b] { boxes_lib(b); }, [&b] { boxes_sdl(b); }});
    const auto box_100_lib = [] { boxes_lib(box_100); };
    all.push_back({"boxes/100x100", "wmemset", box_100.count, big, box_100_lib, [] { boxes_wmemset(box_100); }});
    all.push_back({"boxes/100x100", "first_row_memcpy", box_100.count, big, box_100_lib,
                   [] { boxes_first_row_memcpy(box_100); }});
    for (const box_size& b : box_sizes)
        all.push_back({std::string("rects/") + b.name, "box", static_cast<double>(b.count), big,
                       [&b] { rects_lib(b); }, [&b] { boxes_lib(b); }});
    all.push_back({"clear/800x600", "box", 1, big, clear_lib, clear_by_box});
    // Not the library: how far SDL's fill is from memset.
    all.push_back({"gap/SDL_FillRect_800x600", "memset", 1, big, fill_sdl_black, fill_memset_black});
#ifdef SKORN_BENCH_PEER
    all.push_back({"text/40_chars", "sdl_gfx", 40.0 * text_lines, big, text_lib, text_gfx});
#endif
    const auto stamps = [] { window(800, 600); make_stamps(); };
    for (int size : {100, 800}) {
        const std::string name = size == 100 ? "100x100" : "800x600";
        const double n = size == 100 ? small_stamps : 1;
        all.push_back({"stamps/" + name, "SDL_BlitSurface", n, stamps, [size] { stamps_lib(opaque, size); },
                       [size] { stamps_sdl(opaque, size); }});
        all.push_back({"stamps/" + name + "_transparent", "SDL_BlitSurface_keyed", n, stamps,
                       [size] { stamps_lib(keyed, size); }, [size] { stamps_sdl(keyed, size); }});
    }
    const auto sprites = [] { window(800, 600); make_sprite(); };
    all.push_back({"stamps/32x32", "memcpy", sprite_stamps, sprites, sprites_lib, sprites_memcpy});
#ifdef SKORN_BENCH_SFML
    all.push_back({"stamps/32x32", "sf_Image_copy", sprite_stamps, [sprites] { sprites(); make_sfml_sprite(); },
                   sprites_lib, sprites_sfml});
#endif
    // (The memcpy side copies the opaque sprite's rows: what a blend costs
    // over a copy.)
    const auto alpha_sprites = [] {
        window(800, 600);
        make_sprite();
        bench_pictures::make_alpha_sprite();
    };
    all.push_back({"stamps/32x32_alpha", "memcpy", bench_pictures::alpha_stamps, alpha_sprites,
                   bench_pictures::alpha_sprites_lib, sprites_memcpy});
#ifdef SKORN_BENCH_SFML
    all.push_back({"stamps/32x32_alpha", "sf_Image_copy_alpha", bench_pictures::alpha_stamps,
                   [alpha_sprites] { alpha_sprites(); bench_pictures::make_sfml_alpha_sprite(); },
                   bench_pictures::alpha_sprites_lib, bench_pictures::alpha_sprites_sfml});
#endif
    all.push_back({"load/png_800x600", "stbi_load_from_memory", 1, bench_pictures::make_png,
                   bench_pictures::png_load_lib, bench_pictures::png_load_stb});
    all.push_back({"gap/SDL_BlitSurface_800x600", "memcpy", 1, stamps, [] { stamps_sdl(opaque, 800); }, copy_memcpy});
    all.push_back({"zoom/fire_grid_x4", "SDL_SoftStretch", 520 * 400, zoomed_fire_window, zoom_lib, zoom_sdl});
#ifdef SKORN_BENCH_PEER
    for (const shape_set& c : circle_sets) {
        all.push_back({std::string("shapes/fill_circle_") + c.name, "filledCircleRGBA",
                       shape_pixels(c, shape_kind::filled_circle), big,
                       [&c] { shapes_lib(c, shape_kind::filled_circle); },
                       [&c] { shapes_gfx(c, shape_kind::filled_circle); }});
        all.push_back({std::string("shapes/circle_") + c.name, "circleRGBA", shape_pixels(c, shape_kind::circle), big,
                       [&c] { shapes_lib(c, shape_kind::circle); }, [&c] { shapes_gfx(c, shape_kind::circle); }});
    }
    for (const shape_set& t : triangle_sets)
        all.push_back({std::string("shapes/fill_triangle_") + t.name, "filledTrigonRGBA",
                       shape_pixels(t, shape_kind::filled_triangle), big,
                       [&t] { shapes_lib(t, shape_kind::filled_triangle); },
                       [&t] { shapes_gfx(t, shape_kind::filled_triangle); }});
#endif
    all.push_back({"events/ticks", "SDL_WaitEvent", events_per_pass, [] {}, events_lib, events_sdl, push_ticks});
    all.push_back({"events/keys", "SDL_WaitEvent", events_per_pass, [] {}, events_lib, events_sdl, push_keys});
    return all;
}

using timer_clock = std::chrono::steady_clock;

double timed(const std::function<void()>& f) {
    const auto t0 = timer_clock::now();
    f();
    return std::chrono::duration<double, std::nano>(timer_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void run_pair(benchmark::State& st, const pair_case& c) {
    c.setup();
    std::vector<double> lib_ns, peer_ns;
    bool lib_first = true;
    for (auto _ : st) {
        // Alternating the order keeps whatever the first pass leaves in the
        // caches from favouring one side.
        for (int side = 0; side < 2; ++side) {
            const bool lib = (side == 0) == lib_first;
            c.prepare();
            (lib ? lib_ns : peer_ns).push_back(timed(lib ? c.lib : c.peer));
        }
        lib_first = !lib_first;
    }
    const double l = median(lib_ns), p = median(peer_ns);
    st.counters["lib_ns"] = l / c.ops;
    st.counters["peer_ns"] = p / c.ops;
    st.counters["ratio"] = p > 0 ? l / p : 0;
}

// ---------------------------------------------------------------------------
// The other modes
// ---------------------------------------------------------------------------

// Each kernel once to warm up, then once between callgrind's zero and dump
// marks; the dump's name carries the case and its operation count.
int count_mode() {
#ifdef SKORN_BENCH_CALLGRIND
    for (const pair_case& c : cases()) {
        c.setup();
        const std::pair<const char*, const std::function<void()>*> sides[] = {{"lib", &c.lib}, {"peer", &c.peer}};
        for (const auto& side : sides) {
            c.prepare();
            (*side.second)();
            c.prepare();
            const std::string mark = c.name + "|" + c.peer_name + "|" + side.first + "|" + std::to_string(c.ops);
            CALLGRIND_ZERO_STATS;
            (*side.second)();
            CALLGRIND_DUMP_STATS_AT(mark.c_str());
        }
    }
    return 0;
#else
    std::fprintf(stderr, "skorn_bench: built without valgrind's callgrind.h\n");
    return 1;
#endif
}

// The delay from a real tick's firing (the time it carries) to gin >> ev
// handing it over, in milliseconds of SDL_GetTicks.
int tick_delay_mode(int ticks) {
    gout.open(100, 100);
    gin.timer(10);
    std::vector<int> delays;
    event ev;
    while (static_cast<int>(delays.size()) < ticks && gin >> ev)
        if (ev.type == ev_timer) delays.push_back(static_cast<int>(SDL_GetTicks()) - ev.time);
    gin.timer(0);
    if (delays.empty()) return 1;
    double sum = 0;
    for (int d : delays) sum += d;
    std::printf("tick-delay: %zu ticks of a 10 ms timer; delay from firing to gin >> ev: mean %.2f ms, "
                "median %d ms, max %d ms\n",
                delays.size(), sum / static_cast<double>(delays.size()),
                static_cast<int>(median(std::vector<double>(delays.begin(), delays.end()))),
                *std::max_element(delays.begin(), delays.end()));
    return 0;
}

// The time of one refresh of an 800 x 600 window on the current video driver.
int refresh_mode(int n) {
    if (!gout.open(800, 600)) {
        std::fprintf(stderr, "skorn_bench: no window: %s\n", SDL_GetError());
        return 1;
    }
    gout << color(90, 60, 30) << move_to(0, 0) << box(799, 599) << refresh;
    char driver[32] = "?";
    SDL_VideoDriverName(driver, sizeof driver);
    std::vector<double> ns;
    for (int i = 0; i < n; ++i) ns.push_back(timed([] { gout << refresh; }));
    std::printf("refresh: driver %s, %d refreshes of 800 x 600: median %.1f us\n", driver, n, median(ns) / 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--count") == 0) return count_mode();
    if (argc >= 3 && std::strcmp(argv[1], "--tick-delay") == 0) return tick_delay_mode(std::atoi(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--refresh") == 0) return refresh_mode(std::atoi(argv[2]));

    static const std::vector<pair_case> all = cases();
    for (const pair_case& c : all)
        benchmark::RegisterBenchmark((c.name + "/vs_" + c.peer_name).c_str(),
                                     [&c](benchmark::State& st) { run_pair(st, c); });
    benchmark::RegisterBenchmark("input/poll_empty", input_poll_empty);
    benchmark::RegisterBenchmark("input/held", input_held);
    benchmark::RegisterBenchmark("input/SDL_PollEvent_empty", input_sdl_poll_empty);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
