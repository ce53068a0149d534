// Raw input given as the video driver and the timer would (events.hpp),
// read back through gin.
#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <climits>
#include <cstring>
#include <vector>

#include "events.hpp"
#include "keytbl.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

// Pushed after each case: an unreported event lets the read reach it.
constexpr int marker_time = 777;
// A pushed tick of 777 ms reads back as exactly this record, so it doubles as the expected value
// for "nothing reported". A case that expects a tick of its own must therefore use another time,
// as 1234 and -5 do below.
const event marker{0, 0, 0, 0, marker_time, ev_timer};

// The name also becomes part of the test's name through the lambdas at the instantiations, so
// within one suite it must be unique and hold just letters, digits and underscores, as GoogleTest
// demands.
struct event_case {
    const char* name;
    raw pushed;
    event want;  // `marker` when the pushed event is not reported
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const event_case& c, std::ostream* os) { *os << c.name; }

class Translation : public ::testing::TestWithParam<event_case> {
protected:
    void SetUp() override {
        skorn_test::open_window(40, 30);
        // Anything still waiting would be read in place of the pushed event, so the queue is
        // emptied after the window is open and before the case begins.
        drain();
    }
};

TEST_P(Translation, EachSdlEventBecomesOneRecordOrNone) {
    const event_case& c = GetParam();
#if defined(_WIN32)
    // Wrapped in std::string so that the text is compared and not two pointers.
    if (std::string(c.name) == "far_motion_is_not_sign_extended")
        GTEST_SKIP() << "on Windows motion is clamped to the window (the Windows platform tests)";
#endif
    push(c.pushed);
    // Pushed second, so it is read second. If the first event is dropped, the first read returns
    // this one instead.
    push(user_event(marker_time));
    // Six different non-zero values: a field that the read leaves untouched then differs from the
    // zeros most cases expect, where a zeroed event would hide it.
    event ev{1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(gin >> ev);
    EXPECT_EQ(ev, c.want);
    // When the marker was the expected answer, the first read has already consumed it and a second
    // would find nothing pushed. Otherwise the second read must give the marker, which proves that
    // the event produced one record and not two.
    if (!(c.want == marker)) {
        gin >> ev;
        EXPECT_EQ(ev, marker);
    }
}

// For keys that report both ways the release carries the negated code, so key(-key_up) is the
// release of key(key_up).
event key(int code) { return {code, 0, 0, 0, 0, ev_key}; }

// A key whose symbol is no SDLKey at all, as a program may push one; SDLKey
// cannot even hold it, so it is written as the bare number.
raw foreign_key_event(Uint8 type, Uint32 sym, Uint16 unicode) {
    // Copying the bits avoids converting a value that int cannot hold: 0xFFFFFFFF arrives as -1.
    int bare = 0;
    std::memcpy(&bare, &sym, sizeof sym);
    return key_event(type, bare, unicode);
}
// The sign of the button tells the kind: 0 is motion, 3 is a press of button 3 and -3 its release.
event mouse(int x, int y, int button) { return {0, x, y, button, 0, ev_mouse}; }

// Three rules are covered. A special key gives its own code whatever character comes with it.
// Other presses give the character, mapped to its Windows-1250 byte where there is one (0x151
// becomes 245) and passed on unchanged where there is none (1046). Releases are reported for keys
// such as the arrows and shifts, but not for letters, space or escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, Translation,
    ::testing::Values(
        event_case{"letter", key_event(SDL_KEYDOWN, SDLK_a, 'a'), key('a')},
        event_case{"letter_with_shift", key_event(SDL_KEYDOWN, SDLK_a, 'A'), key('A')},
        event_case{"letter_release_is_not_reported", key_event(SDL_KEYUP, SDLK_a, 0), marker},
        event_case{"up", key_event(SDL_KEYDOWN, SDLK_UP, 0), key(key_up)},
        event_case{"up_release", key_event(SDL_KEYUP, SDLK_UP, 0), key(-key_up)},
        event_case{"escape", key_event(SDL_KEYDOWN, SDLK_ESCAPE, 27), key(key_escape)},
        event_case{"escape_release_is_not_reported", key_event(SDL_KEYUP, SDLK_ESCAPE, 0), marker},
        event_case{"enter", key_event(SDL_KEYDOWN, SDLK_RETURN, 13), key(key_enter)},
        event_case{"backspace", key_event(SDL_KEYDOWN, SDLK_BACKSPACE, 8), key(key_backspace)},
        event_case{"tab", key_event(SDL_KEYDOWN, SDLK_TAB, 9), key(key_tab)},
        event_case{"space", key_event(SDL_KEYDOWN, SDLK_SPACE, 32), key(key_space)},
        event_case{"space_release_is_not_reported", key_event(SDL_KEYUP, SDLK_SPACE, 0), marker},
        event_case{"o_double_acute", key_event(SDL_KEYDOWN, SDLK_WORLD_0, 0x151), key(245)},
        event_case{"u_double_acute", key_event(SDL_KEYDOWN, SDLK_WORLD_1, 0x171), key(251)},
        event_case{"euro", key_event(SDL_KEYDOWN, SDLK_e, 0x20AC), key(128)},
        event_case{"s_caron", key_event(SDL_KEYDOWN, SDLK_s, 0x160), key(138)},
        event_case{"latin1_letter", key_event(SDL_KEYDOWN, SDLK_WORLD_2, 0xE9), key(0xE9)},
        event_case{"outside_the_code_page", key_event(SDL_KEYDOWN, SDLK_WORLD_3, 1046), key(1046)},
        event_case{"f1", key_event(SDL_KEYDOWN, SDLK_F1, 0), key(key_f1)},
        event_case{"f15", key_event(SDL_KEYDOWN, SDLK_F15, 0), key(131087)},
        event_case{"right_shift", key_event(SDL_KEYDOWN, SDLK_RSHIFT, 0), key(key_rshift)},
        event_case{"left_shift_release", key_event(SDL_KEYUP, SDLK_LSHIFT, 0), key(-key_lshift)},
        event_case{"menu", key_event(SDL_KEYDOWN, SDLK_MENU, 0), key(key_menu)},
        event_case{"special_key_wins_over_its_character", key_event(SDL_KEYDOWN, SDLK_DELETE, 127),
                   key(key_delete)},
        event_case{"unknown_key_without_character", key_event(SDL_KEYDOWN, SDLK_PAUSE, 0), marker},
        event_case{"unknown_key_release", key_event(SDL_KEYUP, SDLK_PAUSE, 0), marker},
        event_case{"symbol_past_sdls_keys_gives_its_character", foreign_key_event(SDL_KEYDOWN, 32639, 'q'), key('q')},
        event_case{"symbol_past_sdls_keys_without_a_character", foreign_key_event(SDL_KEYUP, 0xFFFFFFFFu, 0),
                   marker}),
    [](const auto& info) { return std::string(info.param.name); });

// The far motion uses coordinates beyond 32767: taken as signed 16-bit numbers, 40000 would come
// out as -25536 and 65535 as -1. Wheel notches arrive as buttons 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Mouse, Translation,
    ::testing::Values(event_case{"motion", motion_event(10, 20), mouse(10, 20, 0)},
                      event_case{"far_motion_is_not_sign_extended", motion_event(40000, 65535),
                                 mouse(40000, 65535, 0)},
                      event_case{"right_press", button_event(SDL_MOUSEBUTTONDOWN, 3, 10, 20), mouse(10, 20, 3)},
                      event_case{"right_release", button_event(SDL_MOUSEBUTTONUP, 3, 10, 20), mouse(10, 20, -3)},
                      event_case{"left_press", button_event(SDL_MOUSEBUTTONDOWN, 1, 0, 0), mouse(0, 0, btn_left)},
                      event_case{"middle_release", button_event(SDL_MOUSEBUTTONUP, 2, 5, 6), mouse(5, 6, -2)},
                      event_case{"wheel_down_notch", button_event(SDL_MOUSEBUTTONDOWN, 5, 1, 2), mouse(1, 2, 5)},
                      event_case{"wheel_down_notch_release", button_event(SDL_MOUSEBUTTONUP, 5, 1, 2),
                                 mouse(1, 2, -5)},
                      event_case{"wheel_up_notch", button_event(SDL_MOUSEBUTTONDOWN, 4, 1, 2), mouse(1, 2, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// Ticks travel as SDL_USEREVENT with the time as a signed number, hence the case with -5. The next
// user type up is not a tick and is skipped like the window and joystick events.
INSTANTIATE_TEST_SUITE_P(
    Others, Translation,
    ::testing::Values(event_case{"tick", user_event(1234), event{0, 0, 0, 0, 1234, ev_timer}},
                      event_case{"anyones_user_event_is_a_tick", user_event(-5), event{0, 0, 0, 0, -5, ev_timer}},
                      event_case{"later_user_types_are_skipped", user_event(1, SDL_USEREVENT + 1), marker},
                      event_case{"active", plain_event(SDL_ACTIVEEVENT), marker},
                      event_case{"expose", plain_event(SDL_VIDEOEXPOSE), marker},
                      event_case{"resize", plain_event(SDL_VIDEORESIZE), marker},
                      event_case{"joystick", plain_event(SDL_JOYAXISMOTION), marker}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Input, TheStreamTestIsTrueBeforeAnyRead) { EXPECT_TRUE(gin); }

// ---- the timer ------------------------------------------------------------------

// SDL's own timer on SDL's own clock (the memory backend's clock moves only
// when a test moves it: memory_backend_test.cpp).
#ifndef SKORN_TEST_MEMORY

std::vector<int> read_ticks(int n) {
    std::vector<int> times;
    event ev;
    // The size is tested first, so no event beyond the n-th is taken. A failed read ends the loop
    // early, which is why callers assert the size before they index the result.
    while (static_cast<int>(times.size()) < n && gin >> ev) {
        EXPECT_EQ(ev.type, ev_timer);
        // Compared with a tick built from its own time, which leaves the check to the other
        // fields: they must be zero.
        EXPECT_EQ(ev, (event{0, 0, 0, 0, ev.time, ev_timer}));
        times.push_back(ev.time);
    }
    return times;
}

int user_events_waiting() { return skorn::backend::ticks_waiting(); }

class Timer : public ::testing::Test {
protected:
    void SetUp() override {
        skorn_test::open_window(40, 30);
        drain();
    }
    // Runs even when an ASSERT leaves the test early, so a timer cannot go on ticking into the
    // next test.
    void TearDown() override { gin.timer(0); }
};

// SDL 1.2 rounds its timers' periods to 10 ms and fires them early or late
// by as much; the ticks come on the library's own beat all the same, each
// with the time it was due: every 16 ms from the call (not every 20), and
// fps(60) on 16.67 ms rounded.
TEST_F(Timer, TicksCarryTheTimeTheyWereDue) {
    // For fps(60) the due times are multiples of 16.67 ms: 16.67, 33.33, 50, 66.67, 83.33, 100 and
    // 116.67 round to 17, 33, 50, 67, 83, 100 and 117. That gives a first tick at 17 and the gaps
    // 16, 17, 17, 16, 17, 17.
    const struct {
        void (*start)();
        int first;
        std::vector<int> gaps;
    } cases[] = {{[] { gin.timer(16); }, 16, {16, 16, 16, 16, 16, 16}},
                 {[] { gin.fps(60); }, 17, {16, 17, 17, 16, 17, 17}}};
    for (const auto& c : cases) {
        drain();
        const long long start = gin.time();
        c.start();
        const auto t = read_ticks(7);
        ASSERT_EQ(t.size(), 7u);
        EXPECT_GE(t[0] - start, c.first);
        EXPECT_LE(t[0] - start, c.first + 1);  // the clock may move on between the two
        std::vector<int> gaps;
        // The gaps can be compared exactly because the events carry due times; arrival times would
        // jitter.
        for (std::size_t i = 1; i < t.size(); ++i) gaps.push_back(t[i] - t[i - 1]);
        EXPECT_EQ(gaps, c.gaps);
        // A tick must not be delivered before it is due.
        EXPECT_LE(t.back(), static_cast<int>(SDL_GetTicks()));
        // Stopped before the next round, or a tick of this timer could slip in between that
        // round's drain and its start and be read as its first.
        gin.timer(0);
    }
}

TEST_F(Timer, ANewPeriodReplacesTheOldTimer) {
    gin.timer(10);
    gin.timer(50);
    // Removes ticks the 10 ms timer may have queued before it was replaced; they would shorten the
    // measured span.
    drain();
    const auto t = read_ticks(4);
    ASSERT_EQ(t.size(), 4u);
    // Three periods of 50 ms, with one 10 ms check of slack each way (the
    // old 10 ms timer still running would give about 30).
    EXPECT_GE(t.back() - t.front(), 3 * 50 - 20);
}

TEST_F(Timer, ZeroOrLessStopsIt) {
    gin.timer(-5);  // nothing running: nothing happens
    gin.timer(10);
    gin.timer(0);
    drain();
    // Long enough for about ten ticks of a 10 ms timer, had it kept running.
    SDL_Delay(100);
    // The queue is counted and not read, since a read would have no tick to return here.
    EXPECT_EQ(user_events_waiting(), 0);
    gin.timer(10);
    gin.timer(-1);
    drain();
    SDL_Delay(100);
    EXPECT_EQ(user_events_waiting(), 0);
}
#endif

// ---- the key tables -----------------------------------------------------------

// Windows-1250 as the C library converts it, byte by byte.
int cp1250_to_unicode(unsigned char byte) {
#if defined(_WIN32)
    // Windows' own table: a byte it has no letter for is refused.
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    if (MultiByteToWideChar(1250, MB_ERR_INVALID_CHARS, &in, 1, out, 2) != 1) return -1;
    return out[0];
#else
    // Naming the byte order keeps iconv from writing a byte order mark, so one character fits the
    // four bytes of out.
    iconv_t cd = iconv_open("UTF-32LE", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* pin = in;
    char* pout = reinterpret_cast<char*>(out);
    size_t nin = 1, nout = 4;
    const size_t r = iconv(cd, &pin, &nin, &pout, &nout);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return -1;
    // Put together from the lowest byte up, whatever the host's own order: 0x51, 0x01, 0, 0 gives
    // 0x151.
    return out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
#endif
}

// Checked in both directions: each byte that converts to a code above 255 must be found in the
// table, and each row must convert back to its own code.
TEST(KeyTables, TheCodePageTableIsExactlyWindows1250AboveLatin1) {
    int above_latin1 = 0;
    for (int b = 0; b < 256; ++b) {
        const int u = cp1250_to_unicode(static_cast<unsigned char>(b));
        // Three outcomes: above 255 the table must hold the code, from 0 to 255 the code must
        // equal the byte itself (0xE9 stays 0xE9), and -1, a byte without a character, is passed
        // over.
        if (u > 255) {
            ++above_latin1;
            EXPECT_EQ(findkey(charcode_tbl, charcode_end, u), b) << "U+" << std::hex << u;
        } else if (u >= 0) {
            EXPECT_EQ(u, b) << "a byte below 256 that the table need not hold";
        }
    }
    // Equal counts rule out surplus rows, such as duplicates, which the lookups above would not
    // notice.
    EXPECT_EQ(above_latin1, charcode_end - charcode_tbl);
    for (pairptr row = charcode_tbl; row != charcode_end; ++row)
        EXPECT_EQ(cp1250_to_unicode(static_cast<unsigned char>((*row)[1])), (*row)[0]);
}

TEST(KeyTables, FindkeyAnswersZeroOutsideTheRows) {
    EXPECT_EQ(findkey(keysym_tbl, keysym_tbl, SDLK_UP), 0);  // empty range
    // One below the first row and one above the last are the nearest misses at either end.
    EXPECT_EQ(findkey(keysym_tbl, keysym_end, SDLK_DELETE - 1), 0);
    EXPECT_EQ(findkey(keysym_tbl, keysym_end, SDLK_MENU + 1), 0);
    // The extreme values would overflow a search that compared keys by subtracting them.
    EXPECT_EQ(findkey(keysym_tbl, keysym_end, INT_MIN), 0);
    EXPECT_EQ(findkey(keysym_tbl, keysym_end, INT_MAX), 0);
    EXPECT_EQ(findkey(keysym_tbl, keysym_end, SDLK_DELETE), key_delete);  // first row
    EXPECT_EQ(findkey(keysym_tbl, keysym_end, SDLK_MENU), key_menu);      // last row
    // Walks all the rows, so a row out of the order that the search relies on shows up as a failed
    // lookup.
    for (pairptr row = keysym_tbl; row != keysym_end; ++row)
        EXPECT_EQ(findkey(keysym_tbl, keysym_end, (*row)[0]), (*row)[1]);
}

}  // namespace
