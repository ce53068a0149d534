// fountain: full screen, a frame per timer tick only, drops that live 52 ticks
// when nothing bounces them, a source that follows the mouse, and frames that
// match a model of the drops pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "replay_run.hpp"

using namespace program_test;

namespace {

// The drops as the tests understand them, drawn on a screen that is never
// cleared, with the same unseeded rand() draws in the same order.
struct fountain_model {
    struct drop {
        double x, y, vx, vy;
        int bright;
    };
    std::vector<drop> drops;
    int ex = 0, ey = 0;
    picture screen{800, 600};

    fountain_model() {
        std::srand(1);
        burst();
    }

    drop born(double shift) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        return {double(ex), double(ey), (r1 % 500) / 50.0 - shift, (-r2 % 500) / 50.0, 255};
    }
    void burst() {
        for (int i = 0; i < 100; ++i) drops.push_back(born(5.0));
    }
    void mouse(int x, int y) {
        ex = x - 400;
        ey = y - 300;
    }
    static bool visible(const drop& d) {
        return d.x > -400 && d.x < 397 && d.y > -300 && d.y < 297;
    }
    void square(const drop& d, int grey) {
        const int px = static_cast<int>(d.x + 400), py = static_cast<int>(d.y + 300);
        for (int y = py; y <= py + 3; ++y)
            for (int x = px; x <= px + 3; ++x) screen.at(x, y) = rgb(grey, grey, grey);
    }
    void tick() {
        for (const drop& d : drops)
            if (visible(d)) square(d, 0);
        for (drop& d : drops) {
            if (d.x < -400 || d.x > 400) {
                d.vx = -d.vx;
                d.bright = std::min(d.bright + 100, 255);
            }
            if (d.y + d.vy > 297) {
                d.vy = -d.vy;
                d.bright = std::min(d.bright + 50, 255);
            }
            d.x += d.vx;
            d.y += d.vy;
            d.vy += 0.3;
            d.bright -= 5;
            if (d.bright < 0 || d.y > 297) d = born(4.0);
            if (visible(d)) square(d, d.bright);
        }
    }
};

enum action { tick, mouse, space, nothing };

struct script_line {
    const char* line;
    int frames;  // one per timer tick, none for anything else
    action act;
    int x, y;    // where a mouse event puts the source
};

TEST(Fountain, FullScreenFramesOnTicksMatchTheModel) {
    const script_line lines[] = {
        {"tick 30", 30, tick, 0, 0},
        {"move 100 500", 0, mouse, 100, 500},
        {"key space", 0, space, 0, 0},
        {"tick 25", 25, tick, 0, 0},
        {"click left 700 100", 0, mouse, 700, 100},  // buttons move the source too
        {"press space", 0, space, 0, 0},
        {"tick 2", 2, tick, 0, 0},
        {"release space", 0, nothing, 0, 0},          // holding Space is one burst
        {"key a", 0, nothing, 0, 0},
        {"key up", 0, nothing, 0, 0},
        {"wheel down", 0, nothing, 0, 0},             // a button event at the same place
        {"move 798 300", 0, mouse, 798, 300},         // drops through the right wall
        {"key space", 0, space, 0, 0},
        {"tick 15", 15, tick, 0, 0},
        {"move 799 599", 0, mouse, 799, 599},         // below the floor line
        {"key space", 0, space, 0, 0},
        {"tick 10", 10, tick, 0, 0},
        {"move 0 0", 0, mouse, 0, 0},                 // at the corner: not drawn
        {"key space", 0, space, 0, 0},
        {"tick 40", 40, tick, 0, 0},
    };
    std::string script;
    for (const auto& l : lines) script += std::string(l.line) + "\n";

    // A full-screen picture is large: a handful of frames show everything,
    // as a wrong pixel stays on a screen that is never cleared.
    const run_result run = replay(PROGRAM_FOUNTAIN, script, "1,2,30,31,32,56,57,72,73,82,83,100,last");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.log_line("video mode 800x600 bpp=32 flags=0xc0000001"), "")
        << "full screen wanted: " << run.log_line("video mode");
    ASSERT_EQ(run.frames_after_line.size(), std::size(lines) + 1);
    EXPECT_EQ(run.frames_after_line[0], 0);
    for (std::size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(run.frames_after_line[i + 1], lines[i].frames) << lines[i].line;

    // The lines before a frame act on the model first; each frame is a tick.
    fountain_model model;
    std::size_t played = 0;
    const auto model_after = [&](std::size_t line, int) {
        for (; played < line; ++played) {
            if (lines[played].act == mouse) model.mouse(lines[played].x, lines[played].y);
            if (lines[played].act == space) model.burst();
        }
        model.tick();
        return model.screen;
    };
    EXPECT_TRUE(frames_match(run, model_after));
    int compared = 0;
    for (int n = 1; n <= run.frames(); ++n) compared += run.saved(n);
    EXPECT_EQ(compared, 13);
}

// Without the model: every drop is born at the source going up or still,
// with vx from -5 to 4.98, and after a tick it is drawn at grey 250.
TEST(Fountain, NewDropsSprayFromTheSource) {
    const struct {
        const char* script;
        int x, y;  // the source's pixel for the drops drawn at 250
    } cases[] = {
        {"tick", 400, 300},
        {"tick\nmove 100 500\nkey space\ntick", 100, 500},
        {"tick\nclick right 150 450\nkey space\ntick", 150, 450},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const run_result run = replay(PROGRAM_FOUNTAIN, c.script, "last");
        ASSERT_EQ(run.status, 0);
        const picture p = run.frame(run.frames());
        ASSERT_EQ(p.w, 800);
        int seen = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                if (p.at(x, y) != rgb(250, 250, 250)) continue;
                ++seen;
                ASSERT_TRUE(x >= c.x - 5 && x <= c.x + 4 + 3 && y >= c.y - 10 && y <= c.y + 3)
                    << "a new drop at " << x << ", " << y;
            }
        EXPECT_GT(seen, 0);
    }
}

// The first drops fade by 5 a tick from 255: grey 5 at tick 50, black at 51,
// and at 52 those that never bounced are reborn at the source, at 255.
TEST(Fountain, UnbouncedDropLivesFiftyTwoTicks) {
    const run_result run = replay(PROGRAM_FOUNTAIN, "tick 52", "50-52");
    ASSERT_EQ(run.status, 0);
    auto count = [](const picture& p, int grey) {
        return std::count(p.px.begin(), p.px.end(), rgb(grey, grey, grey));
    };
    const picture at50 = run.frame(50), at51 = run.frame(51), at52 = run.frame(52);
    ASSERT_EQ(at50.w, 800);
    EXPECT_GT(count(at50, 5), 0);
    EXPECT_EQ(count(at50, 255), 0);
    EXPECT_EQ(count(at51, 5), 0);
    EXPECT_EQ(count(at51, 255), 0);
    for (int y = 300; y <= 303; ++y)
        for (int x = 400; x <= 403; ++x) EXPECT_EQ(at52.at(x, y), rgb(255, 255, 255));
}

}  // namespace
