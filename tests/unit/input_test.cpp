// Game input: gin.poll, what is held now (keys, buttons, the pointer) and the
// clock, from raw input given as the video driver would (events.hpp).
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "events.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

// Lets the library take in what was pushed (as it does when it looks at
// SDL), without reading any of it.
void let_in() { skorn::backend::events_waiting(); }

// Nothing held, nothing waiting: the window lost the keyboard.
void fresh_start() {
    drain();
    push(focus_event(SDL_APPINPUTFOCUS, 0));
    let_in();
    drain();
}

class GameInput : public ::testing::Test {
protected:
    void SetUp() override {
        skorn_test::open_window(40, 30);
        fresh_start();
    }
    void TearDown() override {
        gin.timer(0);
        fresh_start();
    }
};

// ---- poll -------------------------------------------------------------------------

// poll hands out what `gin >> ev` would, in the same order, leaving out the
// same events; then false, with an all-zero record.
TEST_F(GameInput, PollGivesTheStreamsEventsInOrderThenFalse) {
    const std::vector<raw> pushed = {
        key_event(SDL_KEYDOWN, SDLK_a, 'a'),        key_event(SDL_KEYUP, SDLK_a, 0),  // release: unreported
        motion_event(5, 6),                         button_event(SDL_MOUSEBUTTONDOWN, 3, 7, 8),
        key_event(SDL_KEYDOWN, SDLK_PAUSE, 0),      // unreported
        key_event(SDL_KEYUP, SDLK_LEFT, 0),         user_event(1234),
        plain_event(SDL_ACTIVEEVENT),               button_event(SDL_MOUSEBUTTONUP, 3, 7, 8)};
    for (const raw& e : pushed) push(e);
    std::vector<event> by_wait;
    event ev;
    for (int i = 0; i < 6; ++i) {
        gin >> ev;
        by_wait.push_back(ev);
    }
    for (const raw& e : pushed) push(e);
    std::vector<event> by_poll;
    while (gin.poll(ev)) by_poll.push_back(ev);
    EXPECT_EQ(by_poll, by_wait);
    EXPECT_EQ(ev, (event{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(skorn::backend::events_waiting(), 0);
}

// An unreported key alone makes no event, and leaves nothing in the record.
TEST_F(GameInput, PollOnNothingReportedIsFalseWithAZeroRecord) {
    event ev{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin.poll(ev));
    EXPECT_EQ(ev, (event{0, 0, 0, 0, 0, 0}));
    push(key_event(SDL_KEYDOWN, SDLK_PAUSE, 0));
    let_in();
    ev = event{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(gin.poll(ev));
    EXPECT_EQ(ev, (event{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(gin);
}

// SDL's timer thread and SDL's clock, and SDL's driver behind a backlog
// (the memory backend's clock moves only when a test moves it).
#ifndef SKORN_TEST_MEMORY
// Ticks come through poll as through >>, with the time they fired: never
// later than the clock read right after, and never going back (a timer
// thread running late may fire two in one millisecond).
TEST_F(GameInput, TicksComeThroughPollOnTheSameClock) {
    gin.timer(10);
    event ev;
    std::vector<int> times;
    const int start = gin.time();
    while (times.size() < 3) {
        if (!gin.poll(ev)) continue;
        const int now = gin.time();
        EXPECT_EQ(ev, (event{0, 0, 0, 0, ev.time, ev_timer}));
        EXPECT_LE(ev.time, now);
        EXPECT_GE(ev.time, start);
        times.push_back(ev.time);
    }
    EXPECT_LE(times[0], times[1]);
    EXPECT_LE(times[1], times[2]);
}

TEST_F(GameInput, TheClockIsSdlsAndNeverGoesBack) {
    const int a = gin.time();
    const auto sdl = static_cast<int>(SDL_GetTicks());
    const int b = gin.time();
    EXPECT_GE(a, 0);
    EXPECT_LE(a, sdl);
    EXPECT_LE(sdl, b);
}

// ---- input behind a backlog of ticks ------------------------------------------

struct backlog_case {
    const char* name;
    SDL_Event sent;
    bool by_driver;    // through the event filter, as SDL's driver hands it over; else SDL's queue
    bool gets_ahead;   // comes behind a single tick (the latest), however many waited
};

void PrintTo(const backlog_case& c, std::ostream* os) { *os << c.name; }

class Backlog : public GameInput, public ::testing::WithParamInterface<backlog_case> {};

// A program that has not read for 150 ms of a 10 ms timer: a key, a button,
// a wheel notch comes after one tick, the latest of those waiting, not after
// all of them; a motion, which must not cost the program its ticks, waits
// behind them all.
TEST_P(Backlog, InputWaitsBehindOneTickAtMost) {
    const backlog_case& c = GetParam();
    const long long start = gin.time();
    gin.timer(10);
    SDL_Delay(150);
    const int waiting = skorn::backend::ticks_waiting();
    ASSERT_GE(waiting, 5) << "the timer never got ahead; the test shows nothing";
    SDL_Event e = c.sent;
    if (!c.by_driver) push(e);
    else if (SDL_EventFilter filter = SDL_GetEventFilter(); filter && !filter(&e)) {
    } else ADD_FAILURE() << "the library's filter kept nothing";
    event ev;
    int ticks = 0, last = -1;
    while (gin >> ev && ev.type == ev_timer) {
        ++ticks;
        EXPECT_GE(ev.time, last);
        last = ev.time;
    }
    EXPECT_NE(ev.type, ev_timer);
    if (c.gets_ahead) {
        EXPECT_EQ(ticks, 1) << waiting << " were waiting";
        EXPECT_GE(last, start + 5 * (waiting - 1)) << "the tick left is not the latest";
    } else {
        EXPECT_GE(ticks, waiting);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, Backlog,
    ::testing::Values(backlog_case{"key", key_event(SDL_KEYDOWN, SDLK_a, 'a'), true, true},
                      backlog_case{"key_pushed", key_event(SDL_KEYDOWN, SDLK_a, 'a'), false, true},
                      backlog_case{"arrow_released", key_event(SDL_KEYUP, SDLK_LEFT, 0), true, true},
                      backlog_case{"button", button_event(SDL_MOUSEBUTTONDOWN, 1, 3, 4), true, true},
                      backlog_case{"wheel", button_event(SDL_MOUSEBUTTONDOWN, 4, 3, 4), false, true},
                      backlog_case{"motion", motion_event(3, 4), true, false}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// ---- held keys ---------------------------------------------------------------------

struct held_case {
    const char* name;
    std::vector<raw> pushed;
    std::vector<int> held;      // codes held after them
    std::vector<int> not_held;  // and codes not
};

void PrintTo(const held_case& c, std::ostream* os) { *os << c.name; }

class Held : public GameInput, public ::testing::WithParamInterface<held_case> {};

raw down(SDLKey sym, Uint16 unicode = 0, Uint8 scancode = 0) { return key_event(SDL_KEYDOWN, sym, unicode, scancode); }
raw up(SDLKey sym, Uint8 scancode = 0) { return key_event(SDL_KEYUP, sym, 0, scancode); }
raw focus(Uint8 state, Uint8 gain) { return focus_event(state, gain); }

// Whether the events are read or not, what is held is the same.
TEST_P(Held, FollowsTheKeysPressedAndReleased) {
    const held_case& c = GetParam();
    for (bool read : {false, true}) {
        SCOPED_TRACE(read ? "events read" : "events not read");
        fresh_start();
        for (const raw& e : c.pushed) push(e);
        let_in();
        event ev;
        if (read)
            while (gin.poll(ev)) {
            }
        for (int code : c.held) EXPECT_TRUE(gin.held(code)) << code;
        for (int code : c.not_held) EXPECT_FALSE(gin.held(code)) << code;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Held,
    ::testing::Values(
        held_case{"nothing", {}, {}, {'a', key_left, key_space, 0}},
        held_case{"letter_either_case", {down(SDLK_w, 'w')}, {'w', 'W'}, {'a', 'q', key_up}},
        held_case{"shifted_letter", {down(SDLK_LSHIFT), down(SDLK_w, 'W')}, {'w', 'W', key_lshift}, {'a'}},
        held_case{"letter_released_unreported", {down(SDLK_w, 'w'), up(SDLK_w)}, {}, {'w', 'W'}},
        held_case{"space", {down(SDLK_SPACE, ' ')}, {key_space}, {key_enter}},
        held_case{"space_released", {down(SDLK_SPACE, ' '), up(SDLK_SPACE)}, {}, {key_space}},
        held_case{"enter_escape_tab_backspace",
                  {down(SDLK_RETURN, 13), down(SDLK_ESCAPE, 27), down(SDLK_TAB, 9), down(SDLK_BACKSPACE, 8)},
                  {key_enter, key_escape, key_tab, key_backspace},
                  {key_space}},
        held_case{"arrows", {down(SDLK_LEFT), down(SDLK_UP), up(SDLK_UP)}, {key_left}, {key_up, key_right}},
        held_case{"shifted_digit_both_ways", {down(SDLK_1, '!')}, {'!', '1'}, {'2'}},
        held_case{"control_letter", {down(SDLK_w, 23)}, {'w', 'W'}, {}},
        held_case{"pressed_twice_released_once", {down(SDLK_a, 'a'), down(SDLK_a, 'a'), up(SDLK_a)}, {}, {'a'}},
        held_case{"other_alphabet", {down(SDLK_WORLD_0, 0x151)}, {245}, {0x151}},
        held_case{"unknown_key_released", {down(SDLK_UNKNOWN, 0x151), up(SDLK_UNKNOWN)}, {}, {245}},
        // Keys SDL has no symbol for (ő and ű, 245 and 251) are told apart
        // by their scancodes, releases too, which carry no character.
        held_case{"unknown_keys_apart",
                  {down(SDLK_UNKNOWN, 0x151, 40), down(SDLK_UNKNOWN, 0x171, 41), up(SDLK_UNKNOWN, 41)}, {245}, {251}},
        held_case{"unknown_keys_released_in_turn",
                  {down(SDLK_UNKNOWN, 0x151, 40), down(SDLK_UNKNOWN, 0x171, 41), up(SDLK_UNKNOWN, 40)}, {251}, {245}},
        held_case{"one_key_released_of_two", {down(SDLK_a, 'a'), down(SDLK_d, 'd'), up(SDLK_a)}, {'d'}, {'a'}},
        held_case{"focus_lost", {down(SDLK_a, 'a'), down(SDLK_LEFT), focus(SDL_APPINPUTFOCUS, 0)}, {},
                  {'a', key_left}},
        held_case{"iconified", {down(SDLK_a, 'a'), focus(SDL_APPACTIVE, 0)}, {}, {'a'}},
        held_case{"mouse_focus_lost_keeps_keys", {down(SDLK_a, 'a'), focus(SDL_APPMOUSEFOCUS, 0)}, {'a'}, {}},
        held_case{"focus_gained_keeps_keys", {down(SDLK_a, 'a'), focus(SDL_APPINPUTFOCUS, 1)}, {'a'}, {}},
        held_case{"any_int", {down(SDLK_a, 'a'), down(SDLK_LEFT)}, {}, {0, -'a', -key_left, INT_MIN, INT_MAX, 'a' + (1 << 16)}}),
    [](const auto& info) { return std::string(info.param.name); });

// More keys than a keyboard reports at once: the ones past room are not
// held, and those held still let go.
TEST_F(GameInput, ManyKeysAtOnceAreHarmless) {
    for (int sym = 'a'; sym <= 'z'; ++sym) push(down(static_cast<SDLKey>(sym), static_cast<Uint16>(sym)));
    for (int sym = SDLK_F1; sym <= SDLK_F15; ++sym) push(down(static_cast<SDLKey>(sym)));
    let_in();
    EXPECT_TRUE(gin.held('a'));
    EXPECT_TRUE(gin.held('z'));
    for (int sym = 'a'; sym <= 'z'; ++sym) push(up(static_cast<SDLKey>(sym)));
    for (int sym = SDLK_F1; sym <= SDLK_F15; ++sym) push(up(static_cast<SDLKey>(sym)));
    let_in();
    for (int code = 'a'; code <= 'z'; ++code) EXPECT_FALSE(gin.held(code)) << code;
    for (int code = key_f1; code <= key_f15; ++code) EXPECT_FALSE(gin.held(code)) << code;
}

// The stream is as it was: a held letter's release is still not reported.
TEST_F(GameInput, TheStreamStillLeavesOutLetterReleases) {
    push(down(SDLK_a, 'a'));
    push(up(SDLK_a));
    push(user_event(777));
    event ev;
    gin >> ev;
    EXPECT_EQ(ev, (event{'a', 0, 0, 0, 0, ev_key}));
    gin >> ev;
    EXPECT_EQ(ev, (event{0, 0, 0, 0, 777, ev_timer}));
    EXPECT_FALSE(gin.held('a'));
}

// ---- the mouse ---------------------------------------------------------------------

TEST_F(GameInput, ThePointerIsWhereItWasLastSeen) {
    push(motion_event(10, 20));
    let_in();
    EXPECT_EQ(gin.mouse_x(), 10);
    EXPECT_EQ(gin.mouse_y(), 20);
    push(button_event(SDL_MOUSEBUTTONDOWN, 1, 30, 5));
    let_in();
    EXPECT_EQ(gin.mouse_x(), 30);
    EXPECT_EQ(gin.mouse_y(), 5);
    fresh_start();  // losing the keyboard does not move it
    EXPECT_EQ(gin.mouse_x(), 30);
    EXPECT_EQ(gin.mouse_y(), 5);
}

// In a zoomed window the pointer is in the program's own pixels, as its
// events give it.
TEST_F(GameInput, ThePointerOfAZoomedWindowIsInTheProgramsPixels) {
    ASSERT_TRUE(gout.zoom(3));
    skorn_test::open_window(40, 30);
    push(motion_event(3 * 10 + 2, 3 * 20 + 1));
    let_in();
    EXPECT_EQ(gin.mouse_x(), 10);
    EXPECT_EQ(gin.mouse_y(), 20);
    event ev;
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(ev, (event{0, 10, 20, 0, 0, ev_mouse}));
    EXPECT_TRUE(gout.zoom(1));
    skorn_test::open_window(40, 30);
    EXPECT_EQ(gin.mouse_x(), 32);
}

struct button_case {
    const char* name;
    std::vector<raw> pushed;
    std::vector<int> held, not_held;
};

void PrintTo(const button_case& c, std::ostream* os) { *os << c.name; }

class Buttons : public GameInput, public ::testing::WithParamInterface<button_case> {};

TEST_P(Buttons, FollowTheButtonsPressedAndReleased) {
    const button_case& c = GetParam();
    for (const raw& e : c.pushed) push(e);
    let_in();
    for (int b : c.held) EXPECT_TRUE(gin.mouse_held(b)) << b;
    for (int b : c.not_held) EXPECT_FALSE(gin.mouse_held(b)) << b;
}

raw press(Uint8 b) { return button_event(SDL_MOUSEBUTTONDOWN, b, 1, 1); }
raw release(Uint8 b) { return button_event(SDL_MOUSEBUTTONUP, b, 1, 1); }

INSTANTIATE_TEST_SUITE_P(
    Mouse, Buttons,
    ::testing::Values(
        button_case{"none", {}, {}, {btn_left, btn_middle, btn_right}},
        button_case{"left", {press(1)}, {btn_left}, {btn_middle, btn_right}},
        button_case{"left_and_right", {press(1), press(3)}, {btn_left, btn_right}, {btn_middle}},
        button_case{"released", {press(1), press(2), release(1)}, {btn_middle}, {btn_left}},
        button_case{"wheel_notch", {press(5), release(5)}, {}, {btn_wheeldown}},
        button_case{"focus_lost", {press(1), press(3), focus(SDL_APPINPUTFOCUS, 0)}, {}, {btn_left, btn_right}},
        button_case{"motion_leaves_them", {press(2), motion_event(3, 4)}, {btn_middle}, {}},
        button_case{"any_int", {press(1), press(3)}, {}, {0, -1, -3, 32, INT_MIN, INT_MAX}},
        button_case{"any_button_number", {press(0), press(40), press(255)}, {}, {0, 40, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
