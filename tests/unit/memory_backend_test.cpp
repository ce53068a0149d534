// The memory backend's own side, which the tests on it rely on: a present
// keeps the window's pixels as they were then, the clock moves only when
// told and fires the timer's ticks on the way, pushed input reaches the
// program and what it holds, and the title shows as set.
#include <climits>
#include <utility>
#include <vector>

#include "backend_memory.hpp"
#include "keysyms.hpp"
#include "events.hpp"
#include "support.hpp"

using namespace skorn;
namespace memory = skorn::backend::memory;
using skorn_test::picture;
using skorn_test::same_picture;

namespace {

picture as_picture(const memory::frame& f) {
    picture p(f.w, f.h);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) p.at(x, y) = f.at(x, y);
    return p;
}

// Each refresh is one frame, the window's pixels as they were at it (zoomed
// as shown): drawing afterwards changes none kept.
TEST(MemoryFrames, APresentKeepsTheWindowAsItWasThen) {
    ASSERT_TRUE(gout.zoom(2));
    skorn_test::open_window(3, 2);
    memory::forget_frames();
    gout << color(0, 0, 0) << move_to(0, 0) << box(2, 1) << color(10, 20, 30) << move_to(1, 0) << dot << refresh;
    gout << color(40, 50, 60) << move_to(2, 1) << dot << refresh << move_to(0, 1) << dot;
    ASSERT_EQ(memory::frames_presented(), 2);
    ASSERT_EQ(memory::frames().size(), 2u);
    picture first(6, 4), second(6, 4);
    for (picture* p : {&first, &second})
        for (int y = 0; y < 2; ++y)
            for (int x = 2; x < 4; ++x) p->at(x, y) = 0x0A141Eu;
    for (int y = 2; y < 4; ++y)
        for (int x = 4; x < 6; ++x) second.at(x, y) = 0x28323Cu;
    EXPECT_TRUE(same_picture(as_picture(memory::frames()[0]), first));
    EXPECT_TRUE(same_picture(as_picture(memory::frames()[1]), second));
}

TEST(MemoryFrames, OnlyTheLastAreKeptButAllAreCounted) {
    skorn_test::open_window(1, 1);
    memory::forget_frames();
    for (int i = 0; i < memory::keep_frames + 5; ++i) gout << color(i, 0, 0) << move_to(0, 0) << dot << refresh;
    ASSERT_EQ(memory::frames().size(), static_cast<std::size_t>(memory::keep_frames));
    EXPECT_EQ(memory::frames_presented(), memory::keep_frames + 5);
    EXPECT_EQ(memory::frames().front().at(0, 0), 5u << 16);
    EXPECT_EQ(memory::frames().back().at(0, 0), static_cast<std::uint32_t>(memory::keep_frames + 4) << 16);
}

// A 25 ms timer ticks every 25 ms (not every 30, as SDL 1.2's own timer
// would); the ticks due come as the clock passes them, each with the time
// it was due.
TEST(MemoryClock, TicksFireAsTheClockPassesThem) {
    EXPECT_EQ(gin.time(), 0);
    gin.timer(25);
    memory::advance(24);
    event ev{};
    EXPECT_FALSE(gin.poll(ev));
    memory::advance(71);
    EXPECT_EQ(gin.time(), 95);
    for (int due : {25, 50, 75}) {
        ASSERT_TRUE(gin.poll(ev));
        EXPECT_EQ(std::make_pair(ev.type, ev.time), std::make_pair(int(ev_timer), due));
    }
    EXPECT_FALSE(gin.poll(ev));
    // Waiting with nothing there runs the clock on to the next tick.
    gin >> ev;
    EXPECT_EQ(std::make_pair(ev.type, ev.time), std::make_pair(int(ev_timer), 100));
    EXPECT_EQ(gin.time(), 100);
    memory::set_clock(50);  // never back
    EXPECT_EQ(gin.time(), 100);
    memory::fire_tick();
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(std::make_pair(ev.type, ev.time), std::make_pair(int(ev_timer), 100));
}

// What a program waiting on its ticks gets: each tick's time, from when the
// timer was asked for.
TEST(MemoryClock, TimerAndFramesASecondGiveTheirDueTimes) {
    const struct {
        const char* name;
        void (*start)();
        std::vector<int> times;
    } cases[] = {
        {"timer(16)", [] { gin.timer(16); }, {1016, 1032, 1048, 1064, 1080, 1096, 1112}},
        {"fps(60)", [] { gin.fps(60); }, {1017, 1033, 1050, 1067, 1083, 1100, 1117}},
        {"fps(1000)", [] { gin.fps(1000); }, {1001, 1002, 1003, 1004, 1005, 1006, 1007}},
        {"fps(5000) is fps(1000)", [] { gin.fps(5000); }, {1001, 1002, 1003, 1004, 1005, 1006, 1007}},
        {"fps(1)", [] { gin.fps(1); }, {2000, 3000, 4000, 5000, 6000, 7000, 8000}},
    };
    for (const auto& c : cases) {
        memory::reset();
        memory::set_clock(1000);
        c.start();
        std::vector<int> got;
        event ev{};
        while (got.size() < c.times.size() && gin >> ev) got.push_back(ev.time);
        EXPECT_EQ(got, c.times) << c.name;
        gin.timer(0);
    }
    memory::reset();
}

TEST(MemoryClock, NoFramesASecondStopsTheTimer) {
    for (int n : {0, -1, INT_MIN}) {
        memory::reset();
        gin.fps(30);
        gin.fps(n);
        memory::advance(1000);
        event ev{};
        EXPECT_FALSE(gin.poll(ev)) << n;
    }
}

// A program that stopped reading for a second of fps(60) finds its 60 ticks,
// each on its time, and a key behind them folds them into the latest; one
// that stopped for ten seconds of a 1 ms timer finds the 64 it has room for,
// and the beat goes on from the next due after.
TEST(MemoryClock, ASlowProgramsTicksFoldAndStopAtTheCap) {
    memory::reset();
    gin.fps(60);
    memory::advance(1000);
    EXPECT_EQ(backend::ticks_waiting(), 60);
    memory::push(skorn_test::key_event(skorn_test::SDL_KEYDOWN, 'a', 'a'));
    event ev{};
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(std::make_pair(ev.type, ev.time), std::make_pair(int(ev_timer), 1000));
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(std::make_pair(ev.type, ev.keycode), std::make_pair(int(ev_key), int('a')));
    EXPECT_FALSE(gin.poll(ev));

    memory::reset();
    gin.timer(1);
    memory::advance(10000);
    ASSERT_EQ(backend::ticks_waiting(), backend::max_waiting_ticks);
    for (int due = 1; due <= backend::max_waiting_ticks; ++due) {
        ASSERT_TRUE(gin.poll(ev));
        ASSERT_EQ(ev.time, due);
    }
    memory::advance(1);
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(ev.time, 10001);
    EXPECT_FALSE(gin.poll(ev));
    gin.timer(0);
    memory::reset();
}

TEST(MemoryClock, AStoppedTimerFiresNothing) {
    gin.timer(10);
    gin.timer(0);
    memory::advance(1000);
    event ev{};
    EXPECT_FALSE(gin.poll(ev));
}

TEST(MemoryInput, PushedInputIsReadAndHeld) {
    skorn_test::open_window(20, 20);
    backend::input in;
    in.kind = backend::input::key;
    in.sym = 'a';
    in.unicode = 'a';
    in.pressed = true;
    memory::push(in);
    in = backend::input{};
    in.kind = backend::input::motion;
    in.x = 7;
    in.y = 9;
    memory::push(in);
    EXPECT_TRUE(gin.held('a'));
    EXPECT_EQ(std::make_pair(gin.mouse_x(), gin.mouse_y()), std::make_pair(7, 9));
    event ev{};
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(std::make_pair(ev.type, ev.keycode), std::make_pair(int(ev_key), int('a')));
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(ev.type, ev_mouse);
    EXPECT_EQ(std::make_pair(ev.pos_x, ev.pos_y), std::make_pair(7, 9));
    EXPECT_FALSE(gin.poll(ev));
    in = backend::input{};
    in.kind = backend::input::focus_lost;  // lets go of what is held, and is never read
    memory::push(in);
    EXPECT_FALSE(gin.held('a'));
    EXPECT_FALSE(gin.poll(ev));
}

TEST(MemoryWindow, TheTitleShowsAsSet) {
    gout.title("Snake: 3 points");
    skorn_test::open_window(4, 4);
    EXPECT_EQ(memory::title(), "Snake: 3 points");
    EXPECT_TRUE(memory::window_open());
}

}  // namespace
