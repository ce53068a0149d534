// Every drawing primitive on 0 x 0, 1 x 1 and 4 x 4 canvases, from every pen
// position, with every vector or rectangle component from -10 to 10. Each
// canvas's pixels lie inside a bigger buffer with guard pixels all round, and
// after every call the WHOLE buffer is compared with a small model of what
// the call may change, so a write one pixel past any edge shows.
#include <algorithm>
#include <climits>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend.hpp"
#include "pixels.hpp"
#include "shape_rules.hpp"
#include "support.hpp"

using namespace skorn;
using skorn_test::probe;

namespace {

constexpr int lo = -10, hi = 10;
constexpr int G = 3;  // guard pixels on each side
constexpr std::uint32_t guard = 0xDEADBEEF;
constexpr std::uint32_t ink = 0x00FF8040;

// A canvas of w x h pixels whose surface sits in a buffer with G guard pixels
// on every side; its rows are padded with guards too, so a write at x = w
// lands in a guard and not in the next row. Size 0 is a canvas without
// pixels. The surface is not the canvas's own, so it is freed here.
class framed {
public:
    // Every pixel differs from the others and from `ink`; with `holes`, those
    // where (x + y) % 3 == 0 are black, which a transparent copy leaves out.
    framed(int w, int h, std::uint32_t tint, bool holes = false)
        : w(w), h(h), stride_(w + 2 * G), mem_((h + 2 * G) * stride_, guard) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = holes && (x + y) % 3 == 0 ? 0 : tint + static_cast<std::uint32_t>(y * 16 + x);
        if (w > 0) {
            s_ = SDL_CreateRGBSurfaceFrom(&mem_[G * stride_ + G], w, h, 32, stride_ * 4, 0xFF0000, 0xFF00, 0xFF, 0);
            probe::attach_to(c, s_, false);
        }
        c.set_color(ink >> 16, ink >> 8, ink);
        start_ = mem_;
    }
    ~framed() {
        c = canvas();
        if (s_) SDL_FreeSurface(s_);
    }
    framed(const framed&) = delete;
    framed& operator=(const framed&) = delete;

    std::uint32_t& at(int x, int y) { return mem_[(y + G) * stride_ + x + G]; }
    bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void restore() { std::copy(start_.begin(), start_.end(), mem_.begin()); }
    const std::vector<std::uint32_t>& now() const { return mem_; }
    std::vector<std::uint32_t> before() const { return start_; }
    // An index into the buffer, for a model of the whole buffer.
    std::size_t index(int x, int y) const { return static_cast<std::size_t>((y + G) * stride_ + x + G); }

    // The whole buffer against a model; on a mismatch, where (in canvas
    // coordinates, guards outside 0..w-1 and 0..h-1) and what the call was.
    ::testing::AssertionResult matches(const std::vector<std::uint32_t>& want, const std::string& call) const {
        if (mem_ == want) return ::testing::AssertionSuccess();
        auto r = ::testing::AssertionFailure() << call << " on " << w << "x" << h << ":";
        for (std::size_t i = 0, shown = 0; i < mem_.size() && shown < 6; ++i)
            if (mem_[i] != want[i]) {
                ++shown;
                r << "\n  (" << static_cast<int>(i % stride_) - G << "," << static_cast<int>(i / stride_) - G
                  << ") is " << skorn_test::hex(mem_[i]) << ", expected " << skorn_test::hex(want[i]);
            }
        return r;
    }

    const int w, h;
    canvas c;

private:
    int stride_;
    std::vector<std::uint32_t> mem_, start_;
    SDL_Surface* s_ = nullptr;
};

std::string at_pen(const char* what, int px, int py, long long a, long long b) {
    return std::string(what) + "(" + std::to_string(a) + ", " + std::to_string(b) + ") from (" + std::to_string(px) +
           ", " + std::to_string(py) + ")";
}

// Runs `body(px, py)` with the pen at every position of the canvas, or once
// at (0, 0) on a canvas without pixels, the buffer restored each time.
template <class F>
void from_every_pen(framed& f, F body) {
    for (int py = 0; py < std::max(f.h, 1); ++py)
        for (int px = 0; px < std::max(f.w, 1); ++px) {
            f.restore();
            f.c << move_to(px, py);
            body(px, py);
        }
}

class Sweep : public ::testing::TestWithParam<int> {
protected:
    int failures = 0;
    // Records one comparison; false once enough has gone wrong to stop.
    bool check(::testing::AssertionResult r) {
        if (!r) {
            ADD_FAILURE() << r.message();
            return ++failures < 10;
        }
        return true;
    }
    // Records whether the pen stands on (x, y) after `call`.
    bool pen_at(const framed& f, int x, int y, const std::string& call) {
        return check(::testing::AssertionResult(f.c.x() == x && f.c.y() == y)
                     << call << ": pen at " << f.c.x() << "," << f.c.y() << ", expected " << x << "," << y);
    }
};

INSTANTIATE_TEST_SUITE_P(Sizes, Sweep, ::testing::Values(0, 1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "x" + std::to_string(info.param); });

// A file that cannot be loaded changes nothing, from any pen: not a pixel,
// not a guard, not the pen. One that can gives the canvas new pixels of its
// own and leaves the old ones (and their guards) untouched.
TEST_P(Sweep, Load) {
    framed f(GetParam(), GetParam(), 0x100000);
    const std::string good = skorn_test::temp_name("sweep_good.bmp");
    const std::string bad = skorn_test::temp_name("sweep_bad.bmp");
    canvas pic(3, 2);
    pic << color(1, 2, 3) << move_to(0, 0) << box(2, 1);
    ASSERT_TRUE(pic.save(good));
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(bad, std::ios::binary) << bytes.substr(0, bytes.size() - 5);  // cut short
    }
    const std::vector<std::uint32_t> before = f.before();
    for (const std::string& name : {bad, std::string("/nonexistent/x.bmp"), std::string("/dev/null")})
        from_every_pen(f, [&](int px, int py) {
            const std::string call = "load " + name;
            check(::testing::AssertionResult(!f.c.load(name)) << call << " said it worked");
            check(f.matches(before, call));
            pen_at(f, f.w ? px : 0, f.h ? py : 0, call);
        });
    ASSERT_TRUE(f.c.load(good));
    EXPECT_TRUE(f.matches(before, "load of a good file"));
    EXPECT_EQ(f.c.width(), 3);
    EXPECT_EQ(f.c.x(), 1);
    EXPECT_EQ(f.c.y(), 1);
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

// A move lands exactly where it points if that is inside, else changes
// nothing; no move draws.
TEST_P(Sweep, Move) {
    framed f(GetParam(), GetParam(), 0x00102030);
    const auto want = f.before();
    from_every_pen(f, [&](int px, int py) {
        for (int dx = lo; dx <= hi; ++dx)
            for (int dy = lo; dy <= hi; ++dy) {
                for (bool absolute : {false, true}) {
                    f.c << move_to(px, py);
                    if (absolute)
                        f.c << move_to(static_cast<unsigned>(px + dx), static_cast<unsigned>(py + dy));
                    else
                        f.c << skorn::move(dx, dy);
                    const bool in = f.inside(px + dx, py + dy);
                    const std::string call = at_pen(absolute ? "move_to+" : "move", px, py, dx, dy);
                    if (!check(f.matches(want, call))) return;
                    if (!pen_at(f, in ? px + dx : px, in ? py + dy : py, call)) return;
                }
            }
        if (f.w) {
            f.restore();
            f.c << move_to(px, py) << dot;
            auto with_dot = want;
            with_dot[f.index(px, py)] = ink;
            check(f.matches(with_dot, at_pen("dot", px, py, 0, 0)));
        }
    });
}

// A box fills exactly the pixels from the pen to its far corner when that
// corner is inside, and nothing otherwise.
TEST_P(Sweep, Box) {
    framed f(GetParam(), GetParam(), 0x00102030);
    from_every_pen(f, [&](int px, int py) {
        for (int dx = lo; dx <= hi; ++dx)
            for (int dy = lo; dy <= hi; ++dy)
                for (bool absolute : {false, true}) {
                    f.restore();
                    f.c << move_to(px, py);
                    if (absolute)
                        f.c << box_to(static_cast<unsigned>(px + dx), static_cast<unsigned>(py + dy));
                    else
                        f.c << box(dx, dy);
                    auto want = f.before();
                    const bool in = f.inside(px + dx, py + dy);
                    if (in)
                        for (int y = std::min(py, py + dy); y <= std::max(py, py + dy); ++y)
                            for (int x = std::min(px, px + dx); x <= std::max(px, px + dx); ++x)
                                want[f.index(x, y)] = ink;
                    const std::string call = at_pen(absolute ? "box_to+" : "box", px, py, dx, dy);
                    if (!check(f.matches(want, call))) return;
                    if (!pen_at(f, in ? px + dx : px, in ? py + dy : py, call)) return;
                }
    });
}

// A rectangle by size, filled or as its rim, changes exactly its pixels that
// are inside, from every pen and with sizes up to any int, and never moves
// the pen; clearing changes every pixel and no guard.
TEST_P(Sweep, Rects) {
    framed f(GetParam(), GetParam(), 0x00102030);
    std::vector<int> sizes{INT_MIN, INT_MIN + 1, INT_MAX};
    for (int n = lo; n <= hi; ++n) sizes.push_back(n);
    from_every_pen(f, [&](int px, int py) {
        for (int w : sizes)
            for (int h : sizes)
                for (bool filled : {true, false}) {
                    f.restore();
                    f.c << move_to(px, py);
                    if (filled)
                        f.c << fill_rect(w, h);
                    else
                        f.c << rect(w, h);
                    const long long x0 = w > 0 ? px : px + 1LL + w, x1 = w > 0 ? px - 1LL + w : px;
                    const long long y0 = h > 0 ? py : py + 1LL + h, y1 = h > 0 ? py - 1LL + h : py;
                    auto want = f.before();
                    for (int y = 0; y < f.h; ++y)
                        for (int x = 0; x < f.w; ++x)
                            if (w != 0 && h != 0 && x >= x0 && x <= x1 && y >= y0 && y <= y1 &&
                                (filled || x == x0 || x == x1 || y == y0 || y == y1))
                                want[f.index(x, y)] = ink;
                    const std::string call = at_pen(filled ? "fill_rect" : "rect", px, py, w, h);
                    if (!check(f.matches(want, call)) || !pen_at(f, px, py, call)) return;
                }
        f.restore();
        f.c << move_to(px, py) << clear(ink >> 16, ink >> 8, ink);
        auto want = f.before();
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) want[f.index(x, y)] = ink;
        if (check(f.matches(want, at_pen("clear", px, py, 0, 0)))) pen_at(f, px, py, "clear");
    });
}

// Shapes of every kind, with sizes small, negative and as large as an int
// goes, change exactly the pixels of their rules that are inside, from every
// pen, and never move the pen.
TEST_P(Sweep, Shapes) {
    framed f(GetParam(), GetParam(), 0x00102030);
    const int sizes[] = {INT_MIN, -10, -3, -1, 0, 1, 2, 3, 5, 10, INT_MAX};
    const int corners[] = {INT_MIN, -5, -1, 0, 1, 3, INT_MAX};
    from_every_pen(f, [&](int px, int py) {
        // Draws with `draw` and compares the whole buffer with `rule` inside.
        const auto one = [&](const std::string& call, auto draw, auto rule) {
            f.restore();
            f.c << move_to(px, py);
            draw();
            auto want = f.before();
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x)
                    if (rule(x, y)) want[f.index(x, y)] = ink;
            return check(f.matches(want, call)) && pen_at(f, px, py, call);
        };
        using skorn_test::in_ellipse;
        for (int rx : sizes)
            for (int ry : sizes) {
                const auto in = [&](long long x, long long y) { return in_ellipse(x - px, y - py, rx, ry); };
                const auto rim = [&](long long x, long long y) { return skorn_test::on_rim(in, x, y); };
                if (!one(at_pen("fill_ellipse", px, py, rx, ry), [&] { f.c << fill_ellipse(rx, ry); }, in) ||
                    !one(at_pen("ellipse", px, py, rx, ry), [&] { f.c << ellipse(rx, ry); }, rim))
                    return;
                if (rx == ry && (!one(at_pen("fill_circle", px, py, rx, rx), [&] { f.c << fill_circle(rx); }, in) ||
                                 !one(at_pen("circle", px, py, rx, rx), [&] { f.c << circle(rx); }, rim)))
                    return;
            }
        for (int x1 : corners)
            for (int y1 : corners)
                for (int x2 : corners)
                    for (int y2 : corners) {
                        const long long ax = px, ay = py, bx = ax + x1, by = ay + y1, cx = ax + x2, cy = ay + y2;
                        const std::string args = at_pen("", px, py, x1, y1) + " to " + std::to_string(x2) + ", " +
                                                 std::to_string(y2);
                        if (!one("fill_triangle" + args, [&] { f.c << fill_triangle(x1, y1, x2, y2); },
                                 [&](long long x, long long y) {
                                     return skorn_test::in_triangle(ax, ay, bx, by, cx, cy, x, y);
                                 }) ||
                            !one("triangle" + args, [&] { f.c << triangle(x1, y1, x2, y2); },
                                 [&](long long x, long long y) {
                                     return skorn_test::on_line(ax, ay, bx - ax, by - ay, x, y) ||
                                            skorn_test::on_line(bx, by, cx - bx, cy - by, x, y) ||
                                            skorn_test::on_line(cx, cy, ax - cx, ay - cy, x, y);
                                 }))
                            return;
                    }
    });
}

// Reading a pixel reads what is there inside, -1 anywhere else, and changes
// nothing.
TEST_P(Sweep, Pixel) {
    framed f(GetParam(), GetParam(), 0x00102030);
    const auto want = f.before();
    for (int x = lo; x <= hi; ++x)
        for (int y = lo; y <= hi; ++y)
            for (auto [px, py] : {std::pair<int, int>{x, y}, {x, y < 0 ? INT_MIN : INT_MAX}, {x < 0 ? INT_MIN : INT_MAX, y}}) {
                const int got = f.c.pixel(px, py);
                const int expected = f.inside(px, py) ? static_cast<int>(want[f.index(px, py)] & 0xFFFFFF) : -1;
                if (!check(::testing::AssertionResult(got == expected)
                           << "pixel(" << px << ", " << py << ") is " << got << ", expected " << expected))
                    return;
            }
    check(f.matches(want, "pixel"));
}

// Rows are filled in pieces that depend on the box's width (straight stores
// for narrow boxes, runs of 32 and pairs for wide ones), so every width up to
// a canvas of 80 is filled at its left edge, one in, and at its right edge,
// and must fill exactly its own pixels.
TEST(SweepBoxWidths, EveryWidthFillsExactlyItsPixels) {
    constexpr int W = 80, H = 4;
    framed f(W, H, 0x00102030);
    for (int w = 1; w <= W; ++w)
        for (int x0 : {0, 1, W - w})
            for (int y0 : {0, 1})
                for (int h = 1; h <= H - y0 && x0 + w <= W; ++h) {
                    f.restore();
                    f.c << move_to(x0, y0) << box(w - 1, h - 1);
                    auto want = f.before();
                    for (int y = y0; y < y0 + h; ++y)
                        for (int x = x0; x < x0 + w; ++x) want[f.index(x, y)] = ink;
                    const auto r = f.matches(want, at_pen("box", x0, y0, w - 1, h - 1));
                    ASSERT_TRUE(r);
                }
}

// The wide fills and the copies of blocks that share no memory come in
// portable code and, on x86, in AVX2 code taken when the processor has it,
// so only one of each runs through a canvas here. Each is called straight:
// every width it takes, at every start within 32 bytes (where the pieces
// fall against the cache lines changes), two rows apart by a stride wider
// than the row, with guards all round; it must write exactly its block.
constexpr int kernel_rows = 2;

int kernel_stride(int w) { return w + 8 + 2 * G; }

std::vector<std::uint32_t> kernel_buffer(int w) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(kernel_stride(w) * (kernel_rows + 2 * G)), guard);
}

std::size_t kernel_index(int w, int x, int y) { return static_cast<std::size_t>((y + G) * kernel_stride(w) + G + x); }

TEST(SweepKernels, EachFillWritesExactlyItsBlock) {
    struct kernel {
        const char* name;
        void (*fill)(std::uint32_t*, std::ptrdiff_t, int, int, std::uint32_t);
        int min_w, max_w;
    };
    std::vector<kernel> kernels = {{"fill_wide", pixels::fill_wide, pixels::wide_row, 160}};
#ifdef SKORN_PIXELS_AVX2
    if (pixels::has_avx2()) kernels.push_back({"fill_wide_avx2", pixels::fill_wide_avx2, 8, 160});
#endif
    for (const kernel& k : kernels)
        for (int w = k.min_w; w <= k.max_w; ++w)
            for (int x = 0; x < 8; ++x) {
                auto mem = kernel_buffer(w), want = mem;
                for (int y = 0; y < kernel_rows; ++y)
                    for (int i = 0; i < w; ++i) want[kernel_index(w, x + i, y)] = ink;
                k.fill(&mem[kernel_index(w, x, 0)], kernel_stride(w), w, kernel_rows, ink);
                ASSERT_EQ(mem, want) << k.name << " of " << w << " from " << x;
            }
}

TEST(SweepKernels, EachCopyWritesExactlyItsBlock) {
    struct kernel {
        const char* name;
        void (*copy)(const std::uint32_t*, std::ptrdiff_t, std::uint32_t*, std::ptrdiff_t, int, int);
        int min_w, max_w;
    };
    std::vector<kernel> kernels = {{"copy_apart", pixels::copy_apart, 1, 160}};
#ifdef SKORN_PIXELS_AVX2
    if (pixels::has_avx2()) kernels.push_back({"copy_apart_avx2", pixels::copy_apart_avx2, 9, 128});
#endif
    for (const kernel& k : kernels)
        for (int w = k.min_w; w <= k.max_w; ++w)
            for (int x = 0; x < 8; ++x) {
                auto from = kernel_buffer(w), mem = kernel_buffer(w), want = mem;
                for (std::size_t i = 0; i < from.size(); ++i) from[i] = 0x00500000u + static_cast<std::uint32_t>(i);
                const int fx = 7 - x;  // the source starts elsewhere in its row
                for (int y = 0; y < kernel_rows; ++y)
                    for (int i = 0; i < w; ++i) want[kernel_index(w, x + i, y)] = from[kernel_index(w, fx + i, y)];
                k.copy(&from[kernel_index(w, fx, 0)], kernel_stride(w), &mem[kernel_index(w, x, 0)],
                       kernel_stride(w), w, kernel_rows);
                ASSERT_EQ(mem, want) << k.name << " of " << w << " from " << fx << " to " << x;
            }
}

// Opaque rows are copied in pieces that depend on the width (a pixel, pieces
// from both ends, a memcpy a row), and by memmove when the blocks' memory
// overlaps within one canvas; so every width up to 140 is stamped from
// another canvas and within one, moved by a pixel or a row either way (or
// not at all), one and two rows high, opaque and transparent.
TEST(SweepStampWidths, EveryWidthCopiesExactlyItsPixels) {
    constexpr int W = 140, H = 3;
    framed dst(W, H, 0x00300000, true);
    framed other(W, H, 0x00500000, true);
    const std::pair<int, int> moves[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {3, -1}};
    for (bool itself : {false, true}) {
        framed& from = itself ? dst : other;
        const std::vector<std::uint32_t> src = from.before();
        for (bool transparent : {false, true}) {
            from.c.transparent(transparent);
            for (const auto& m : moves)
                for (int w = 1; w + std::abs(m.first) <= W; ++w)
                    for (int h = 1; h + std::abs(m.second) <= H && h <= 2; ++h) {
                        const int sx = std::max(-m.first, 0), sy = std::max(-m.second, 0);
                        const int tx = sx + m.first, ty = sy + m.second;
                        dst.restore();
                        dst.c.blitfrom(from.c, sx, sy, w, h, tx, ty);
                        auto want = dst.before();
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x) {
                                const std::uint32_t p = src[from.index(sx + x, sy + y)];
                                if (!(transparent && p == 0)) want[dst.index(tx + x, ty + y)] = p;
                            }
                        const auto r = dst.matches(
                            want, std::string(itself ? "within one canvas" : "from another") + " blitfrom(" +
                                      std::to_string(sx) + ", " + std::to_string(sy) + ", " + std::to_string(w) +
                                      ", " + std::to_string(h) + ", " + std::to_string(tx) + ", " +
                                      std::to_string(ty) + ")" + (transparent ? " transparent" : ""));
                        ASSERT_TRUE(r);
                    }
        }
        from.c.transparent(false);
    }
}

// The pixels of line(dx, dy) drawn where nothing stops it, in the order they
// are painted: each step advances the main axis by one, so sorting by the
// distance along it gives the order.
std::vector<std::pair<int, int>> free_line(int dx, int dy) {
    canvas big(2 * hi + 1, 2 * hi + 1);
    big.set_color(255, 255, 255);
    big << move_to(hi, hi) << line(dx, dy);
    const skorn_test::picture p = skorn_test::read(big);
    std::vector<std::pair<int, int>> pts;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y)) pts.push_back({x - hi, y - hi});
    const bool x_main = std::abs(dx) >= std::abs(dy);
    std::sort(pts.begin(), pts.end(), [&](auto a, auto b) {
        return x_main ? std::abs(a.first) < std::abs(b.first) : std::abs(a.second) < std::abs(b.second);
    });
    return pts;
}

// A cut line is the free line up to its first pixel outside, with the pen on
// its last pixel inside.
TEST_P(Sweep, Line) {
    framed f(GetParam(), GetParam(), 0x00102030);
    std::vector<std::pair<int, int>> free[2 * hi + 1][2 * hi + 1];
    for (int dx = lo; dx <= hi; ++dx)
        for (int dy = lo; dy <= hi; ++dy) free[dx - lo][dy - lo] = free_line(dx, dy);
    from_every_pen(f, [&](int px, int py) {
        for (int dx = lo; dx <= hi; ++dx)
            for (int dy = lo; dy <= hi; ++dy)
                for (bool absolute : {false, true}) {
                    f.restore();
                    f.c << move_to(px, py);
                    if (absolute)
                        f.c << line_to(static_cast<unsigned>(px + dx), static_cast<unsigned>(py + dy));
                    else
                        f.c << line(dx, dy);
                    auto want = f.before();
                    int ex = px, ey = py;
                    for (auto [ox, oy] : free[dx - lo][dy - lo]) {
                        if (!f.inside(px + ox, py + oy)) break;
                        want[f.index(px + ox, py + oy)] = ink;
                        ex = px + ox, ey = py + oy;
                    }
                    const std::string call = at_pen(absolute ? "line_to+" : "line", px, py, dx, dy);
                    if (!check(f.matches(want, call))) return;
                    if (!pen_at(f, ex, ey, call)) return;
                }
    });
}

const char* const texts[] = {"A", "AB", "W\nW", "\n", "", "Aj\n\nq", "\xd5\xdb", "\t \x01"};

// No cell fits on these canvases: text never draws and never moves the pen.
TEST_P(Sweep, Text) {
    framed f(GetParam(), GetParam(), 0x00102030);
    const auto want = f.before();
    from_every_pen(f, [&](int px, int py) {
        for (const char* s : texts) {
            f.c << move_to(px, py) << text(s);
            const std::string call = at_pen("text", px, py, 0, 0) + " of \"" + s + "\"";
            if (!check(f.matches(want, call)) || !pen_at(f, px, py, call)) return;
        }
    });
}

// On a canvas where text fits in places: from every pen position, what text
// changes is a part of what it draws where nothing stops it, all of it when
// every cell fits, and nothing when the first line does not fit.
TEST(SweepText, OnACanvasItFitsInDrawsOnlyWhatItWouldUncut) {
    framed f(20, 40, 0x00102030);
    for (const std::string s : texts) {
        const int lines = static_cast<int>(std::count(s.begin(), s.end(), '\n')) + 1;
        canvas free(64, 17 * lines + 20);
        free.set_color(ink >> 16, ink >> 8, ink);
        free << move_to(0, 13) << text(s);
        const skorn_test::picture uncut = skorn_test::read(free);
        const int moved_x = free.x(), moved_y = free.y() - 13;
        int failures = 0;
        from_every_pen(f, [&](int px, int py) {
            if (failures >= 10) return;
            f.c << text(s);
            const bool first_fits = py >= 13 && py + 4 < f.h;
            const bool all_fit = first_fits && px + f.c.twidth(s) < f.w && py + 17 * (lines - 1) + 4 < f.h;
            auto want = f.before();
            const auto& got = f.now();
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x) {
                    const int ux = x - px, uy = y - py + 13;
                    const bool drawn = ux >= 0 && uy >= 0 && ux < uncut.w && uy < uncut.h && uncut.at(ux, uy) == ink;
                    if (drawn && (all_fit || (first_fits && got[f.index(x, y)] == ink))) want[f.index(x, y)] = ink;
                }
            const std::string call = at_pen("text", px, py, 0, 0) + " of \"" + s + "\"";
            const auto r = f.matches(want, call);
            if (!r) {
                ADD_FAILURE() << r.message();
                ++failures;
            }
            if (all_fit) {
                EXPECT_EQ(std::make_pair(f.c.x(), f.c.y()), std::make_pair(px + moved_x, py + moved_y)) << call;
            }
            if (!first_fits) {
                EXPECT_EQ(std::make_pair(f.c.x(), f.c.y()), std::make_pair(px, py)) << call;
            }
        });
        if (failures) break;
    }
}

// Scaled text from every pen position, any scale up to the largest int:
// each font pixel a k x k block cut at the canvas's edges, not a guard
// touched, and the pen a cell on (8 k), a line down (17 k), or on the last
// column where the right edge ends the text.
TEST(SweepText, ScaledTextIsCutAtEveryEdgeAndTouchesNoGuard) {
    const std::vector<std::vector<std::string>> texts_in_cells = {
        {"A"}, {"W", "j"}, {"j", "\n", "W"}, {"\xe2\x82\xac", "A"}};
    for (const int n : {1, 4, 20})
        for (const int k : {2, 3, 1000, INT_MAX})
            for (const auto& cells : texts_in_cells) {
                framed f(n, 2 * n, 0x00102030);
                std::string s;
                for (const std::string& cell : cells) s += cell;
                int failures = 0;
                from_every_pen(f, [&](int px, int py) {
                    if (failures >= 10) return;
                    f.c << text_scale(k) << text(s);
                    auto want = f.before();
                    long long x = px, y = py;
                    for (const std::string& cell : cells) {
                        if (cell == "\n") {
                            if (y + 17LL * k >= f.h) break;
                            y += 17LL * k, x = px;
                            continue;
                        }
                        canvas one(8, 18);  // the cell at scale 1
                        one.set_color(ink >> 16, ink >> 8, ink);
                        one << move_to(0, 13) << text(cell);
                        const skorn_test::picture glyph = skorn_test::read(one);
                        for (int gy = 0; gy < 17; ++gy)
                            for (int gx = 0; gx < 8; ++gx) {
                                if (glyph.at(gx, gy) != ink) continue;
                                const long long x0 = x + gx * static_cast<long long>(k);
                                const long long y0 = y + (gy - 13) * static_cast<long long>(k);
                                for (long long by = std::max(y0, 0LL); by < std::min<long long>(y0 + k, f.h); ++by)
                                    for (long long bx = std::max(x0, 0LL); bx < std::min<long long>(x0 + k, f.w); ++bx)
                                        want[f.index(static_cast<int>(bx), static_cast<int>(by))] = ink;
                            }
                        if (x + 8LL * k >= f.w) {
                            x = f.w - 1;
                            break;
                        }
                        x += 8LL * k;
                    }
                    const std::string call = at_pen("text at scale", px, py, k, 0) + " of \"" + s + "\"";
                    const auto r = f.matches(want, call);
                    const bool pen = f.c.x() == x && f.c.y() == y;
                    if (!r || !pen) {
                        ADD_FAILURE() << (r ? call : r.message()) << "; pen at " << f.c.x() << "," << f.c.y()
                                      << ", expected " << x << "," << y;
                        ++failures;
                    }
                });
                if (failures) return;
            }
}

// ---- blitfrom -------------------------------------------------------------------

// Where target coordinate t reads from along one axis, or -1 for nowhere: the
// block's start (x1, -1 being 0) lands on x3, it is x2 long (-1 the whole
// source, another negative reaching the source's edge), and only source
// pixels that exist are copied.
int source_of(int t, int a1, int a2, int a3, int src_len) {
    const long long s = a1 == -1 ? 0 : a1;
    const long long len = a2 == -1 ? src_len : a2 < 0 ? 1LL << 40 : a2;
    const long long c = t + s - a3;
    return c >= s && c < s + len && c >= 0 && c < src_len ? static_cast<int>(c) : -1;
}

using triple = std::array<int, 3>;  // x1, x2, x3 or y1, y2, y3

// For the axis not being swept: the whole source at 0, a block inside, one cut
// on both sides, a negative size, and one cut at the target's far edge.
const triple other_axis[] = {{-1, -1, 0}, {1, 2, 1}, {-2, 3, -1}, {2, -5, 0}, {0, 4, 3}};

enum source_kind { another, itself, alias };

struct blit_case {
    int src, dst;
    source_kind kind;
};

void PrintTo(const blit_case& b, std::ostream* os) { *os << b.src << "x" << b.src << "_to_" << b.dst << "x" << b.dst; }

class BlitSweep : public ::testing::TestWithParam<blit_case> {};

// Both axes are cut apart from each other, so every x1, x2, x3 from -10 to 10
// is tried against each of a few y triples, and the other way round: 2 x
// 9261 x 5 rectangles, opaque and transparent. The source lies in guards
// too, so a read past its edges shows in the target.
TEST_P(BlitSweep, CopiesExactlyTheClippedBlock) {
    const blit_case& b = GetParam();
    framed dst(b.dst, b.dst, 0x00300000, b.kind != another);
    framed other(b.src, b.src, 0x00500000, true);
    const framed* from_pixels = b.kind == another ? &other : &dst;
    canvas shared = dst.c;
    canvas& source = b.kind == another ? other.c : b.kind == itself ? dst.c : shared;
    const std::vector<std::uint32_t> src_before = from_pixels->before();
    const int sw = from_pixels->w, sh = from_pixels->h;
    const int pen_x = dst.c.x(), pen_y = dst.c.y();

    int failures = 0;
    auto one = [&](const triple& xs, const triple& ys, bool transparent) {
        dst.restore();
        source.transparent(transparent);
        dst.c.blitfrom(source, xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]);
        auto want = dst.before();
        for (int ty = 0; ty < dst.h; ++ty)
            for (int tx = 0; tx < dst.w; ++tx) {
                const int sx = source_of(tx, xs[0], xs[1], xs[2], sw), sy = source_of(ty, ys[0], ys[1], ys[2], sh);
                if (sx < 0 || sy < 0) continue;
                const std::uint32_t p = src_before[from_pixels->index(sx, sy)];
                if (!(transparent && p == 0)) want[dst.index(tx, ty)] = p;
            }
        auto r = dst.matches(want, "blitfrom(" + std::to_string(xs[0]) + ", " + std::to_string(ys[0]) + ", " +
                                       std::to_string(xs[1]) + ", " + std::to_string(ys[1]) + ", " +
                                       std::to_string(xs[2]) + ", " + std::to_string(ys[2]) + ")" +
                                       (transparent ? " transparent" : ""));
        if (!r) {
            ADD_FAILURE() << r.message();
            return ++failures < 10;
        }
        EXPECT_EQ(std::make_pair(dst.c.x(), dst.c.y()), std::make_pair(pen_x, pen_y));
        return true;
    };
    for (const triple& fixed : other_axis)
        for (int a1 = lo; a1 <= hi; ++a1)
            for (int a2 = lo; a2 <= hi; ++a2)
                for (int a3 = lo; a3 <= hi; ++a3)
                    for (bool transparent : {false, true}) {
                        const triple swept{a1, a2, a3};
                        if (!one(swept, fixed, transparent) || !one(fixed, swept, transparent)) return;
                    }
}

// Game input's questions take any int: none draws, none is held while
// nothing is pressed, and each answers the same the second time.
TEST(SweepInput, AnyIntIsAnsweredAndTouchesNoPixel) {
    skorn_test::open_window(4, 4);
    skorn::backend::discard_waiting();
    gout << color(9, 9, 9) << move_to(0, 0) << box(3, 3);
    const auto before = skorn_test::read(gout);
    std::vector<int> ints = {INT_MIN, INT_MIN + 1, -key_left, -65536, -1, 0, 1, 2, 3, 4, 5, 6, 31, 32, 33,
                             'A', 'z', 255, 256, 0xFFFF, 0x10000, key_left, key_f15, key_f15 + 1, INT_MAX};
    for (int i = lo; i <= hi; ++i) ints.push_back(i);
    for (int n : ints) {
        EXPECT_FALSE(gin.held(n)) << n;
        EXPECT_FALSE(gin.mouse_held(n)) << n;
    }
    EXPECT_GE(gin.mouse_x(), 0);
    EXPECT_GE(gin.mouse_y(), 0);
    event ev;
    EXPECT_FALSE(gin.poll(ev));
    EXPECT_TRUE(skorn_test::same_picture(gout, before));
}

std::vector<blit_case> blit_cases() {
    std::vector<blit_case> v;
    for (int s : {0, 1, 4})
        for (int d : {0, 1, 4}) v.push_back({s, d, another});
    for (int d : {1, 4}) {
        v.push_back({d, d, itself});
        v.push_back({d, d, alias});
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Pairs, BlitSweep, ::testing::ValuesIn(blit_cases()), [](const auto& info) {
    const blit_case& b = info.param;
    const char* kind = b.kind == another ? "" : b.kind == itself ? "_itself" : "_through_a_copy";
    return std::to_string(b.src) + "x" + std::to_string(b.src) + "_to_" + std::to_string(b.dst) + "x" +
           std::to_string(b.dst) + kind;
});

// The zoomed window's scaling, into a buffer with guards all round: every
// pixel of every k x k block is its source pixel, and nothing outside the
// w * k x h * k block is touched, for every small size and zoom.
TEST(SweepZoom, ScalingFillsExactlyItsBlocks) {
    for (int w = 1; w <= 5; ++w)
        for (int h = 1; h <= 4; ++h)
            for (int k = 1; k <= 5; ++k) {
                std::vector<std::uint32_t> from(static_cast<std::size_t>(w * h));
                for (std::size_t i = 0; i < from.size(); ++i) from[i] = 0x10000u + static_cast<std::uint32_t>(i);
                const int stride = w * k + 2 * G, rows = h * k + 2 * G;
                std::vector<std::uint32_t> mem(static_cast<std::size_t>(stride * rows), guard), want = mem;
                for (int y = 0; y < h * k; ++y)
                    for (int x = 0; x < w * k; ++x)
                        want[static_cast<std::size_t>((y + G) * stride + x + G)] = from[static_cast<std::size_t>(y / k * w + x / k)];
                pixels::scale(from.data(), w, w, h, k, &mem[static_cast<std::size_t>(G * stride + G)], stride);
                ASSERT_EQ(mem, want) << w << "x" << h << " zoom " << k;
            }
}

// Any zoom for windows at the edges of what may be opened: refused exactly
// when the zoomed window would be refused, the picture kept either way.
// (Zooms that fit but would take more memory than a test should are only
// asked of the smallest windows.)
TEST(SweepZoom, AnyIntIsAZoomOrRefused) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {16383, 1}, {1, 32767}};
    const int zooms[] = {INT_MIN, -16384, -1, 0, 1, 2, 3, 64, 16383, 16384, 32767, 32768, INT_MAX};
    for (const auto& size : sizes)
        for (int k : zooms) {
            const long long zw = 1LL * size.first * k, zh = 1LL * size.second * k;
            const bool fits = k >= 1 && zw <= 16383 && zh <= 32767;
            if (fits && zw * zh > (1 << 22)) continue;
            ASSERT_TRUE(gout.open(static_cast<unsigned>(size.first), static_cast<unsigned>(size.second)));
            gout << color(1, 2, 3) << move_to(0, 0) << dot;
            EXPECT_EQ(gout.zoom(k), fits) << size.first << "x" << size.second << " zoom " << k;
            EXPECT_EQ(std::make_pair(gout.width(), gout.height()), size);
            EXPECT_EQ(skorn_test::read(gout).at(0, 0), 0x010203u);
            EXPECT_EQ(SDL_GetVideoSurface()->w, fits ? zw : size.first);
            gout << refresh;
            EXPECT_TRUE(gout.zoom(1));
        }
}

// Any title is harmless: empty, long, with a NUL, bytes that are no UTF-8.
TEST(SweepTitle, AnyStringIsATitle) {
    ASSERT_TRUE(gout.open(4, 4));
    for (const std::string& t : {std::string(), std::string(100000, 'x'), std::string("a\0b", 3),
                                 std::string("\xff\xfe\xc3", 3), std::string("line\nbreak")}) {
        gout.title(t);
        char* title = nullptr;
        char* icon = nullptr;
        SDL_WM_GetCaption(&title, &icon);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(std::string(title), t.substr(0, std::min(t.find('\0'), std::size_t{255})));
    }
}

}  // namespace
