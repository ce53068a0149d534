// The lessons run through tools/replay as a learner would run them, and what
// they show is checked in the frames they present. (hello, whose whole last
// frame is a reference picture, is checked by replay --compare alone.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "replay_run.hpp"

namespace {

// A lesson runs as the programs do in their tests: in a folder of its own,
// which is also its current folder, every frame saved.
using namespace program_test;

// ---------------------------------------------------------------------------
// events: each event a row, newest on top, every field of the record.

TEST(Examples, EventsShowsEveryFieldOfEachEventNewestFirst) {
    const run_result r = replay(LESSON_EVENTS, "key a; key ő; key up; click left 30 40; tick 2");
    ASSERT_EQ(r.status, 0);  // the window's close at the end of the script ends it
    // What a learner reads, newest first: a release is negative; a letter
    // without a release (SDL 1.2 reports none); ő as its Windows-1250 code.
    const std::vector<std::string> rows = {
        "timer        0      0      0       0    2000",
        "timer        0      0      0       0    1000",
        "mouse        0     30     40      -1       0",
        "mouse        0     30     40       1       0",
        "key     -65536      0      0       0       0",
        "key      65536      0      0       0       0",
        "key        245      0      0       0       0",
        "key         97      0      0       0       0  'a'",
    };
    const picture got = r.frame(r.frames());
    ASSERT_EQ(got.w, 480);

    using namespace skorn;
    canvas want(480, 300);
    want << color(20, 30, 50) << move_to(0, 0) << box(479, 299);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0)
            want << color(255, 255, 255);
        else
            want << color(140, 140, 140);
        want << move_to(10, 72 + 18 * static_cast<int>(i)) << text(rows[i]);
    }
    const picture expected = drawn(want, r.dir + "/expected.bmp");
    for (std::size_t i = 0; i <= rows.size(); ++i) {  // one more: the row after the last is empty
        const int base = 72 + 18 * static_cast<int>(i);
        int differ = 0;
        for (int y = base - 13; y < base + 4; ++y)
            for (int x = 0; x < 480; ++x) differ += got.at(x, y) != expected.at(x, y);
        EXPECT_EQ(differ, 0) << "row " << i << (i < rows.size() ? ": " + rows[i] : std::string(": empty"));
    }
}

// ---------------------------------------------------------------------------
// canvas: a house stamped as it is and with transparency, the window saved.

struct save_case {
    const char* args;
    const char* file;
};

void PrintTo(const save_case& c, std::ostream* os) { *os << "canvas " << c.args; }

class CanvasExample : public ::testing::TestWithParam<save_case> {};

TEST_P(CanvasExample, SavesTheWindowAndStampsWithAndWithoutTransparency) {
    const run_result r = replay(LESSON_CANVAS, "key x", with_args(GetParam().args));
    ASSERT_EQ(r.status, 0);
    const picture first = r.frame(1), saved = load_bmp(r.dir + "/" + GetParam().file);
    ASSERT_EQ(first.w, 320);
    EXPECT_EQ(saved.px, first.px) << "the file holds the picture shown before the save";

    const std::uint32_t sky = rgb(90, 160, 230), wall = rgb(200, 60, 40);
    EXPECT_EQ(first.at(31, 112), 0u) << "the house stamped as it is brings its black corner";
    EXPECT_EQ(first.at(141, 112), sky) << "stamped with transparency, black is left out";
    EXPECT_EQ(first.at(251, 112), sky);
    for (int left : {30, 140, 250}) EXPECT_EQ(first.at(left + 8, 111 + 30), wall);
    EXPECT_GT(r.frames(), 1) << "the window then says where it saved";
}

INSTANTIATE_TEST_SUITE_P(Names, CanvasExample,
                         ::testing::Values(save_case{"", "canvas.bmp"}, save_case{"house.bmp", "house.bmp"}),
                         [](const ::testing::TestParamInfo<save_case>& p) {
                             return std::string(p.param.args[0] ? "GivenName" : "DefaultName");
                         });

// ---------------------------------------------------------------------------
// animation: the ball moves one step per timer tick and bounces off the walls.

// The ball's bounding box in a frame: left, top, right, bottom.
std::vector<int> ball(const picture& p) {
    std::vector<int> box = {p.w, p.h, -1, -1};
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y) == rgb(250, 200, 40)) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    return box;
}

TEST(Examples, AnimationMovesTheBallAStepPerTickAndBouncesOffTheWalls) {
    const run_result r = replay(LESSON_ANIMATION, "tick 160; key escape");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.frames(), 160) << "one frame per tick";
    std::vector<int> prev = ball(r.frame(1));
    EXPECT_EQ(prev, (std::vector<int>{53, 42, 73, 62}));
    int x_turns = 0, y_turns = 0, last_dx = 3, last_dy = 2;
    for (int n = 2; n <= 160; ++n) {
        const std::vector<int> now = ball(r.frame(n));
        ASSERT_GE(now[0], 0);
        ASSERT_GE(now[1], 0);
        ASSERT_LE(now[2], 319);
        ASSERT_LE(now[3], 239);
        const int dx = now[0] - prev[0], dy = now[1] - prev[1];
        ASSERT_TRUE((dx == 3 || dx == -3) && (dy == 2 || dy == -2)) << "frame " << n << ": " << dx << ", " << dy;
        if (dx != last_dx) {
            ++x_turns;
            EXPECT_TRUE(prev[0] < 3 || prev[2] > 319 - 3) << "turned away from a side wall at frame " << n;
        }
        if (dy != last_dy) {
            ++y_turns;
            EXPECT_TRUE(prev[1] < 2 || prev[3] > 239 - 2) << "turned away from the floor or ceiling at frame " << n;
        }
        last_dx = dx;
        last_dy = dy;
        prev = now;
    }
    EXPECT_GE(x_turns, 1);
    EXPECT_GE(y_turns, 1);
}

TEST(Examples, AnimationPausesOnSpaceAndGoesOnFromWhereItStood) {
    const run_result r = replay(LESSON_ANIMATION, "tick 3; key space; tick 5; key space; tick 1; key escape");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.frames(), 4) << "no frames while paused";
    EXPECT_EQ(ball(r.frame(4))[0] - ball(r.frame(3))[0], 3);
}

// ---------------------------------------------------------------------------
// zoom: a 130 x 100 picture shown 4 times as big. The script's positions are
// the window's (520 x 400); the lesson gets them in its own pixels, and its
// saved picture is its own size. Replay's frames are the window as shown.

picture zoomed(const picture& p, int k) {
    picture s(p.w * k, p.h * k);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) s.at(x, y) = p.at(x / k, y / k);
    return s;
}

TEST(Examples, ZoomPaintsInItsOwnPixelsShownAsBlocksAndSavesItsOwnSize) {
    const run_result r = replay(LESSON_ZOOM,
                                "down left 40 40; move 83 42; up left; click right; "
                                "down left 40 80; move 43 83; up left; key s; key escape");
    ASSERT_EQ(r.status, 0);

    using namespace skorn;
    canvas want(130, 100);
    want << color(30, 30, 40) << move_to(0, 0) << box(129, 99) << color(120, 120, 140) << move_to(4, 16)
         << text("paint me");
    std::vector<picture> frames = {drawn(want, r.dir + "/expected-1.bmp")};
    // The press paints its pixel, each motion a line on from there.
    want << color(230, 40, 40) << move_to(10, 10) << dot;  // (40, 40) in the window
    frames.push_back(drawn(want, r.dir + "/expected-2.bmp"));
    want << line_to(20, 10);                                // to (83, 42)
    frames.push_back(drawn(want, r.dir + "/expected-3.bmp"));
    want << color(250, 210, 40) << move_to(10, 20) << dot;  // (40, 80), then (43, 83): the same pixel
    frames.push_back(drawn(want, r.dir + "/expected-4.bmp"));
    frames.push_back(frames.back());

    const picture saved = load_bmp(r.dir + "/painting.bmp");
    EXPECT_EQ(saved.w, 130);
    EXPECT_TRUE(saved == frames.back()) << difference(frames.back(), saved);
    for (picture& f : frames) f = zoomed(f, 4);
    EXPECT_TRUE(frames_match(r, frames));
}

// ---------------------------------------------------------------------------
// shapes: a click reads the colour under the pointer and shows it, with its
// numbers and the count of clicks.

TEST(Examples, ShapesShowsTheColourClickedOnAndItsNumbers) {
    const run_result r = replay(LESSON_SHAPES, "click left 340 50; click left 90 172; click left 5 5; key escape");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.frames(), 4) << "the landscape, then a frame a click";
    const picture landscape = r.frame(1);
    ASSERT_EQ(landscape.w, 400);
    EXPECT_EQ(landscape.at(340, 50), rgb(250, 200, 40)) << "the sun";
    EXPECT_EQ(landscape.at(90, 157), rgb(40, 40, 40)) << "the round window's rim";
    EXPECT_EQ(landscape.at(90, 163), rgb(120, 70, 30)) << "inside it, the roof";

    struct pick {
        int frame;
        std::uint32_t colour;
        const char* first, *second;
    };
    const pick picks[] = {{2, rgb(250, 200, 40), "red 250 green 200", "blue 40 clicks 1"},
                          {3, rgb(120, 70, 30), "red 120 green 70", "blue 30 clicks 2"},
                          {4, rgb(90, 160, 230), "red 90 green 160", "blue 230 clicks 3"}};
    using namespace skorn;
    for (const pick& p : picks) {
        const picture got = r.frame(p.frame);
        EXPECT_EQ(got.at(220, 270), p.colour) << "the sample's middle, frame " << p.frame;
        EXPECT_EQ(got.at(240, 270), rgb(255, 255, 255)) << "its rim";
        canvas want(400, 300);
        want << color(30, 30, 30) << move_to(190, 240) << box(209, 59) << color(255, 255, 255);
        want << move_to(250, 264) << text(p.first) << move_to(250, 284) << text(p.second);
        const picture expected = drawn(want, r.dir + "/expected.bmp");
        int differ = 0;
        for (int y = 250; y < 300; ++y)
            for (int x = 250; x < 400; ++x) differ += got.at(x, y) != expected.at(x, y);
        EXPECT_EQ(differ, 0) << p.first << " / " << p.second;
    }
}

// ---------------------------------------------------------------------------
// sprite: the ship loaded from its file and stamped without its black, in
// the middle and then at each click; a file it cannot load is said so.

// The sky the lesson draws, and the ship (read from its file by the tests'
// own reader) laid on it centred at (cx, cy), black left out.
void night(skorn::canvas& c) {
    using namespace skorn;
    c << color(10, 10, 40) << move_to(0, 0) << box(319, 199) << color(255, 255, 255);
    for (int i = 0; i < 40; ++i) c << move_to(i * 73 % 320, i * 41 % 150 + 30) << dot;
}

void lay(picture& p, const picture& ship, int cx, int cy) {
    for (int y = 0; y < ship.h; ++y)
        for (int x = 0; x < ship.w; ++x) {
            const int px = cx - ship.w / 2 + x, py = cy - ship.h / 2 + y;
            if (ship.at(x, y) != 0 && px >= 0 && py >= 0 && px < p.w && py < p.h) p.at(px, py) = ship.at(x, y);
        }
}

TEST(Examples, SpriteStampsTheLoadedShipInTheMiddleAndAtEachClick) {
    const run_result r = replay(LESSON_SPRITE, "click left 40 60; click left 315 5; key escape",
                                with_args(LESSON_SHIP));
    ASSERT_EQ(r.status, 0);
    const picture ship = load_bmp(LESSON_SHIP);
    ASSERT_EQ(ship.w, 14);
    using namespace skorn;
    canvas c(320, 200);
    night(c);
    const std::string said = std::string(LESSON_SHIP) + ": 14 x 11";
    c << move_to(10, 20) << text(said) << move_to(10, 190) << text("click to place a ship");
    // (The ship in the middle and the words do not meet.)
    picture first = drawn(c, r.dir + "/first.bmp");
    lay(first, ship, 160, 100);
    picture second = first;
    lay(second, ship, 40, 60);
    picture third = second;  // over the words, cut at the edges
    lay(third, ship, 315, 5);
    EXPECT_TRUE(frames_match(r, std::vector<picture>{first, second, third}));
}

TEST(Examples, SpriteSaysWhenItCannotLoadTheFile) {
    const run_result r = replay(LESSON_SPRITE, "click left 40 60; key escape", with_args("not-there.bmp"));
    ASSERT_EQ(r.status, 0);
    using namespace skorn;
    canvas c(320, 200);
    night(c);
    c << color(255, 80, 80) << move_to(10, 100) << text("could not load not-there.bmp");
    EXPECT_TRUE(frames_match(r, std::vector<picture>{drawn(c, r.dir + "/expected.bmp")})) << "no ship at a click";
}

// ---------------------------------------------------------------------------
// gameloop: each round waits for an event (the 20 ms timer, most often),
// takes the others waiting with poll, and moves the dot by the time passed
// while a key is held (a letter too, whose release the events do not
// report); the held left button puts the dot at the pointer. On replay's
// clock the run is the same every time.

TEST(Examples, GameloopMovesTheDotWhileKeysAreHeldByTheTimePassed) {
    const std::string script =
        "down left 40 50; wait 16; up left; press right; wait 500; release right; press w; wait 200; "
        "release w; wait 300; key escape";
    const run_result r = replay(LESSON_GAMELOOP, script);
    ASSERT_EQ(r.status, 0);
    // A round for each event: the button's press and release, the arrow's,
    // W's press (its release is no event), the ticks at 20, 40, ... 1000 ms,
    // and Escape.
    EXPECT_EQ(r.frames(), 2 + 2 + 1 + 50 + 1);

    // The right arrow is seen held from the round of its press (16 ms) to
    // the last tick before its release (500 ms): 484 ms at 100 pixels a
    // second from x = 40; W from 516 ms to 700 ms, 18.4 pixels up from 50.
    using namespace skorn;
    canvas want(320, 240);
    want << color(0, 0, 0) << move_to(0, 0) << box(319, 239);
    want << color(120, 220, 120) << move_to(88 - 2, 31 - 2) << box(4, 4);
    want << color(200, 200, 200) << move_to(10, 20) << text("time: 1016 ms");
    const picture expected = drawn(want, r.dir + "/expected.bmp");
    EXPECT_EQ(difference(expected, r.frame(r.frames())), "");

    // The same script, the same frames.
    const run_result again = replay(LESSON_GAMELOOP, script);
    ASSERT_EQ(again.frames(), r.frames());
    for (int n = 1; n <= r.frames(); ++n) ASSERT_EQ(difference(r.frame(n), again.frame(n)), "") << "frame " << n;
}

// A loop that never waits (tests/lessons/poll_loop.cpp): replay's clock
// stands still between script lines, and the library still pumps SDL every
// so many polls and questions, so the script plays, at the same rounds every
// run; what is held and the clock follow it.
TEST(Examples, APollLoopGetsItsScriptTheSameWayEveryRun) {
    const std::string script =
        "down left 40 50; wait 16; up left; press right; wait 500; release right; press w; wait 200; "
        "release w; wait 300; key escape";
    const run_result r = replay(POLL_LOOP, script);
    ASSERT_EQ(r.status, 0);
    ASSERT_GT(r.frames(), 11) << "rounds between the script's lines";
    // A wait is played in one pump, so the round after it moves by all of
    // it: 50 pixels right, 20 up, from the pointer's (40, 50).
    using namespace skorn;
    canvas want(160, 120);
    want << color(0, 0, 0) << move_to(0, 0) << box(159, 119);
    want << color(120, 220, 120) << move_to(90, 30) << dot;
    want << color(200, 200, 200) << move_to(2, 115) << text("1016");
    EXPECT_EQ(difference(drawn(want, r.dir + "/expected.bmp"), r.frame(r.frames())), "");

    const run_result again = replay(POLL_LOOP, script);
    ASSERT_EQ(again.frames(), r.frames());
    for (int n = 1; n <= r.frames(); ++n) ASSERT_EQ(difference(r.frame(n), again.frame(n)), "") << "frame " << n;
}

// ---------------------------------------------------------------------------
// catch: a round each tick; the ship flies 4 pixels a round while an arrow or
// A/D is held (D's release unreported, yet let go), the star falls 3 a round,
// and the score is written as numbers. P pauses: no rounds, no frames.

struct catch_game {
    int x = 120, star_x = 40, star_y = 0, score = 0, missed = 0, next = 0;

    void round(bool left, bool right, int half) {
        if (left && x - half > 0) x -= 4;
        if (right && x + half < 239) x += 4;
        star_y += 3;
        if (star_y >= 168 - 6) {
            if (star_x >= x - half - 3 && star_x <= x + half + 3)
                ++score;
            else
                ++missed;
            next = (next * 7 + 3) % 11;
            star_x = 20 + next * 20;
            star_y = 0;
        }
    }

    picture frame(skorn::canvas& ship, const std::string& file) const {
        using namespace skorn;
        canvas c(240, 180);
        c << color(10, 10, 40) << move_to(0, 0) << box(239, 179) << color(40, 90, 40) << move_to(0, 179)
          << fill_triangle(239, 0, 120, -8) << color(255, 220, 60) << move_to(star_x, star_y + 6) << fill_circle(5)
          << stamp(ship, x - ship.width() / 2, 168 - ship.height()) << color(255, 255, 255) << move_to(4, 16)
          << text("caught " + std::to_string(score)) << move_to(130, 16) << text("missed " + std::to_string(missed));
        return drawn(c, file);
    }
};

TEST(Examples, CatchFliesTheLoadedShipWhileKeysAreHeldAndCountsTheStars) {
    // Rounds: 3 still, 20 left (under the first star), paused for 4 ticks,
    // 31 still (caught), 10 with D held (under the second), 50 still (caught),
    // 54 still (the third missed).
    const run_result r = replay(LESSON_CATCH,
                                "tick 3; press left; tick 20; release left; key p; tick 4; key p; tick 31; "
                                "press d; tick 10; release d; tick 104; key escape",
                                with_args(LESSON_SHIP));
    ASSERT_EQ(r.status, 0);

    using namespace skorn;
    canvas ship;
    ASSERT_TRUE(ship.load(LESSON_SHIP));
    ship.transparent(true);
    const int half = ship.width() / 2;
    catch_game game;
    std::vector<picture> want;
    const struct {
        int rounds;
        bool left, right;
    } plays[] = {{3, false, false}, {20, true, false}, {31, false, false}, {10, false, true}, {104, false, false}};
    for (const auto& p : plays)
        for (int n = 0; n < p.rounds; ++n) {
            game.round(p.left, p.right, half);
            want.push_back(game.frame(ship, r.dir + "/expected.bmp"));
        }
    ASSERT_EQ(game.score, 2) << "the script catches two stars";
    ASSERT_EQ(game.missed, 1) << "and misses one";
    EXPECT_TRUE(frames_match(r, want));
}

// The stretches of a 16-bit stereo WAV that are not silent, as first-last
// frame, with their peak on the left.
std::vector<std::string> sounding(const std::string& wav) {
    std::vector<std::string> out;
    std::ifstream f(wav, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 44) return out;
    long start = -1, peak = 0;
    const long frames = static_cast<long>((b.size() - 44) / 4);
    for (long i = 0; i <= frames; ++i) {
        int left = 0;
        if (i < frames) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + 44 + 4 * i;
            left = static_cast<std::int16_t>(p[0] | (p[1] << 8));
        }
        if (left != 0 && start < 0) start = i, peak = 0;
        if (left != 0) peak = std::max<long>(peak, std::abs(left));
        if (left == 0 && start >= 0) {
            out.push_back(std::to_string(start) + "-" + std::to_string(i - 1) + " at " + std::to_string(peak));
            start = -1;
        }
    }
    return out;
}

// A beep for each star: 880 Hz for 60 ms (2,646 frames, the first and last
// silent) at each catch, 220 Hz for 150 ms at 60 % at the miss, each on the
// round it happened in: a star comes down every 54 rounds of 40 ms.
TEST(Examples, CatchBeepsForEachStarCaughtOrMissed) {
    run_options o = with_args(LESSON_SHIP);
    o.frames = "none";
    o.sound = true;
    const run_result r = replay(LESSON_CATCH,
                                "tick 3; press left; tick 20; release left; key p; tick 4; key p; tick 31; "
                                "press d; tick 10; release d; tick 104; key escape",
                                o);
    ASSERT_EQ(r.status, 0);
    const long second = 54 * 40 * 44100 / 1000, third = 2 * second;
    EXPECT_EQ(sounding(r.dir + "/sound.wav"),
              (std::vector<std::string>{"1-2644 at 8192", std::to_string(second + 1) + "-" +
                                                              std::to_string(second + 2644) + " at 8192",
                                        std::to_string(third + 1) + "-" + std::to_string(third + 6613) + " at 4915"}));
}

}  // namespace
