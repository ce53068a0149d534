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
// png_sprite: the ball, soft edges and all, blended over the stripes in the
// middle and at each click (cut at the edge too); s saves the window as a
// PNG that loads back as the frame shown.

void stripes(skorn::canvas& c) {
    using namespace skorn;
    for (int x = 0; x < 240; x += 20) c << color(40 + x / 2, 90, 200 - x / 2) << move_to(x, 0) << box(19, 159);
}

TEST(Examples, PngSpriteBlendsTheBallOverTheStripes) {
    const run_result r = replay(LESSON_PNG_SPRITE, "click left 30 40; click left 235 155; key s; key escape",
                                with_args(LESSON_BALL));
    ASSERT_EQ(r.status, 0);
    using namespace skorn;
    canvas ball;
    ASSERT_TRUE(ball.load(LESSON_BALL));
    ASSERT_EQ(ball.width(), 24);
    canvas c(240, 160);
    stripes(c);
    c << stamp(ball, 108, 68) << color(255, 255, 255) << move_to(10, 20) << text("click to place a ball");
    const picture first = drawn(c, r.dir + "/first.bmp");
    c << stamp(ball, 18, 28);
    const picture second = drawn(c, r.dir + "/second.bmp");
    c << stamp(ball, 223, 143);
    const picture third = drawn(c, r.dir + "/third.bmp");
    EXPECT_TRUE(frames_match(r, std::vector<picture>{first, second, third}));
    canvas saved;
    ASSERT_TRUE(saved.load(r.dir + "/window.png"));
    EXPECT_EQ(drawn(saved, r.dir + "/saved.bmp").px, third.px);
}

TEST(Examples, PngSpriteSaysWhenItCannotLoadTheFile) {
    const run_result r = replay(LESSON_PNG_SPRITE, "click left 40 60; key escape", with_args("not-there.png"));
    ASSERT_EQ(r.status, 0);
    using namespace skorn;
    canvas c(240, 160);
    stripes(c);
    c << color(255, 255, 255) << move_to(10, 80) << text("could not load not-there.png");
    EXPECT_TRUE(frames_match(r, std::vector<picture>{drawn(c, r.dir + "/expected.bmp")})) << "no ball at a click";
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


// ---------------------------------------------------------------------------
// name: typed letters join the name, a held Backspace deletes one at its press
// and one at each repeat (500 ms, then every 33 ms), Enter confirms.

// The screen the lesson shows for a name, typed or confirmed.
picture name_screen(const std::string& name, bool done, const std::string& file) {
    using namespace skorn;
    canvas c(400, 150);
    c << color(25, 30, 45) << move_to(0, 0) << box(399, 149);
    c << color(255, 210, 80) << move_to(20, 32) << text(done ? "Welcome," : "What is your name?");
    c << color(60, 70, 100) << move_to(20, 50) << box(360, 30);
    c << color(255, 255, 255) << move_to(28, 71) << text(done ? name + "!" : name + "_");
    c << color(150, 170, 200) << move_to(20, 124) << text(done ? "Escape ends." : "Enter confirms. Backspace deletes.");
    return drawn(c, file);
}

// The letters of a UTF-8 text, one string each.
std::vector<std::string> utf8_letters(const std::string& s) {
    std::vector<std::string> out;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80 || out.empty()) out.emplace_back();
        out.back() += static_cast<char>(c);
    }
    return out;
}

TEST(Examples, NameTakesTypedLettersAndAHeldBackspaceDeletesByItsRepeats) {
    // Backspace held 600 ms: its press and the repeats at 500, 533, 566 and
    // 599 ms delete five letters.
    const run_result r = replay(LESSON_NAME,
                                "type Árvíztűrő; press backspace; wait 600; release backspace; "
                                "type zőą ľšž; key enter; key a; key escape");
    ASSERT_EQ(r.status, 0);
    std::vector<picture> want;
    const std::string file = r.dir + "/expected.bmp";
    std::string name;
    want.push_back(name_screen(name, false, file));
    for (const std::string& letter : utf8_letters(u8"Árvíztűrő")) {
        name += letter;
        want.push_back(name_screen(name, false, file));
    }
    for (int deleted = 0; deleted < 5; ++deleted) {
        name = name.substr(0, name.size() - utf8_letters(name).back().size());
        want.push_back(name_screen(name, false, file));
    }
    ASSERT_EQ(name, u8"Árví");
    for (const std::string& letter : utf8_letters(u8"zőą ľšž")) {
        name += letter;
        want.push_back(name_screen(name, false, file));
    }
    want.push_back(name_screen(u8"Árvízőą ľšž", true, file));
    EXPECT_TRUE(frames_match(r, want));
}

}  // namespace

// ---------------------------------------------------------------------------
// greeting: a card whose title is scaled text, centred, and whose accented
// lines, written in UTF-8, draw the font's ISO 8859-2 letters. Up and Down
// change the title's size between 1 and 3, a frame for each change.

picture greeting_card(int size, const std::string& file) {
    using namespace skorn;
    canvas want(360, 220);
    want << color(250, 240, 220) << move_to(0, 0) << box(359, 219) << color(200, 40, 60) << move_to(8, 8)
         << line_to(351, 8) << line_to(351, 211) << line_to(8, 211) << line_to(8, 8);
    // 12 letters of 8 x size pixels, centred; their top 30 rows down.
    const auto x = static_cast<unsigned>((360 - 96 * size) / 2), y = static_cast<unsigned>(30 + 13 * size);
    want << text_scale(size) << move_to(x, y) << text("Szia, Gy\xf5z\xf5!") << text_scale(1);
    want << color(40, 40, 60) << move_to(30, 130)
         << text("Boldog sz\xfclet\xe9snapot!\nWszystkiego najlepszego, \xa3ucjo!\nV\xb9" "echno nejlep\xb9\xed, \xa9\xe1rko!");
    want << color(120, 120, 140) << move_to(20, 200) << text("Up, Down: the title's size; Escape ends.");
    return drawn(want, file);
}

TEST(Examples, GreetingScalesItsCentredTitleAndWritesTheAccentedLetters) {
    const run_result r = replay(LESSON_GREETING, "key down; key down; key down; key up; key escape");
    ASSERT_EQ(r.status, 0);
    // The third Down finds the smallest size already: no frame for it.
    std::vector<picture> frames;
    for (int size : {3, 2, 1, 2})
        frames.push_back(greeting_card(size, r.dir + "/expected-" + std::to_string(frames.size() + 1) + ".bmp"));
    EXPECT_TRUE(frames_match(r, frames));
}

// physics: six balls thrown from random places fall at 60 frames a second and
// bounce; Space seeds the numbers with the clock and throws them again. The
// model draws with the library's own random numbers, from the start an
// unseeded program has (seed 1).

namespace {

struct physics_toy {
    static constexpr int width = 320, height = 240, radius = 6, floor_y = height - 1 - radius, count = 6;
    struct ball {
        int x, y, vx, vy;
    } balls[count];

    void throw_balls() {
        for (ball& b : balls) {
            b.x = skorn::random_int(radius, width - 1 - radius);
            b.y = skorn::random_int(radius, height / 2);
            b.vx = skorn::random_int(-3, 3);
            b.vy = 0;
        }
    }

    picture frame(int time, const std::string& file) {
        using namespace skorn;
        static const int colours[count][3] = {{250, 80, 80},  {80, 250, 80},  {80, 120, 250},
                                              {250, 220, 60}, {220, 80, 250}, {60, 230, 230}};
        canvas c(width, height);
        c << color(0, 0, 0) << move_to(0, 0) << box(width - 1, height - 1);
        for (int i = 0; i < count; ++i) {
            ball& b = balls[i];
            b.vy += 1;
            b.x += b.vx;
            b.y += b.vy;
            if (b.y > floor_y) {
                b.y = floor_y;
                b.vy = -b.vy * 4 / 5;
            }
            if (b.x < radius || b.x > width - 1 - radius) {
                b.vx = -b.vx;
                b.x += 2 * b.vx;
            }
            c << color(colours[i][0], colours[i][1], colours[i][2]) << move_to(b.x, b.y) << fill_circle(radius);
        }
        c << color(255, 255, 255) << move_to(4, 16) << text(time) << text(" ms");
        return drawn(c, file);
    }
};

// pong: a round each tick; the bat moves 4 pixels a round while an arrow or
// W/S is held and goes down until only its top 8 rows show, cut at the
// bottom edge; the ball bounces off the edges and the bat, and a ball the
// bat misses starts again in the middle.

struct pong_game {
    int bat = 72, x = 120, y = 90, dx = 3, dy = 2, hits = 0, missed = 0;

    void round(bool up, bool down) {
        if (up && bat > 0) bat -= 4;
        if (down && bat < 172) bat += 4;
        x += dx;
        y += dy;
        if (y < 1) y = 1, dy = -dy;
        if (y > 174) y = 174, dy = -dy;
        if (x > 234) x = 234, dx = -dx;
        if (dx < 0 && x <= 13) {
            if (y + 5 > bat && y < bat + 36) {
                x = 13;
                dx = -dx;
                ++hits;
            } else {
                ++missed;
                x = 120;
                y = 90;
            }
        }
    }

    // The frame drawn with boxes, clipped by hand.
    picture frame(const std::string& file) const {
        using namespace skorn;
        canvas c(240, 180);
        c << color(0, 60, 30) << move_to(0, 0) << box(239, 179) << color(255, 255, 255) << move_to(0, 0) << line(239, 0)
          << line(0, 179) << line(-239, 0) << line(0, -179);
        for (int row = 4; row < 180; row += 16) c << move_to(120, row) << box(1, 7);
        c << color(255, 220, 60) << move_to(8, bat) << box(4, std::min(bat + 35, 179) - bat) << color(255, 255, 255)
          << move_to(x, y) << box(4, 4) << move_to(126, 20)
          << text("hit " + std::to_string(hits) + " miss " + std::to_string(missed));
        return drawn(c, file);
    }
};

TEST(Examples, PhysicsFallsAtSixtyFramesASecondFromTheSameRandomPlacesEveryRun) {
    const run_result r = replay(LESSON_PHYSICS, "tick 40; key space; tick 30; key escape");
    ASSERT_EQ(r.status, 0);
    physics_toy toy;
    skorn::random_seed(1);
    toy.throw_balls();
    std::vector<picture> want;
    for (int n = 1; n <= 70; ++n) {
        if (n == 41) {
            skorn::random_seed(667);  // the clock at the key: tick 40 was due at 40000 / 60 ms
            toy.throw_balls();
        }
        want.push_back(toy.frame(static_cast<int>((n * 1000LL * 2 + 60) / 120), r.dir + "/expected.bmp"));
    }
    EXPECT_TRUE(frames_match(r, want));
}

TEST(Examples, PongMovesTheBatToTheBottomEdgeAndCountsTheBalls) {
    // Rounds: 20 still, 10 with the up arrow held (the bat at 32, where the
    // ball comes), 90 still (a hit), 20 with S held, 10 still, 20 with the
    // down arrow held (to the bottom edge), 120 still (a miss).
    const run_result r = replay(LESSON_PONG,
                                "tick 20; press up; tick 10; release up; tick 90; press s; tick 20; release s; "
                                "tick 10; press down; tick 20; release down; tick 120; key escape");
    ASSERT_EQ(r.status, 0);
    pong_game game;
    std::vector<picture> want;
    const struct {
        int rounds;
        bool up, down;
    } plays[] = {{20, false, false}, {10, true, false}, {90, false, false}, {20, false, true},
                 {10, false, false}, {20, false, true}, {120, false, false}};
    for (const auto& p : plays)
        for (int n = 0; n < p.rounds; ++n) {
            game.round(p.up, p.down);
            want.push_back(game.frame(r.dir + "/expected.bmp"));
        }
    ASSERT_EQ(game.bat, 172) << "the script takes the bat to the bottom";
    ASSERT_EQ(game.hits, 1) << "and hits the ball once";
    ASSERT_EQ(game.missed, 1) << "and misses it once";
    EXPECT_TRUE(frames_match(r, want));
    // The bat's top still shows at the bottom edge.
    const picture last = r.frame(r.frames());
    for (int row = 172; row < 180; ++row) EXPECT_EQ(last.at(10, row), rgb(255, 220, 60)) << "row " << row;
}

}  // namespace
