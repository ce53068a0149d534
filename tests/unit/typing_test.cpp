// Text entry: the letter a key press typed (typed), and a held key's repeated
// presses (gin.key_repeat), from raw input given as the video driver would
// (events.hpp). The repeats' exact times are checked on the memory backend,
// whose clock the test moves.
#include <climits>
#include <string>
#include <vector>

#include "events.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

// A key record as a program receives it: just the code and the type are set. A negative code is a
// release.
event key(int code) { return {code, 0, 0, 0, 0, ev_key}; }
// A timer record, with its time in the fifth field.
event tick(int time) { return {0, 0, 0, 0, time, ev_timer}; }

// A unicode of 0 is a press that carries no character, as with shift or the arrows. Keys without a
// symbol are told apart by their scancode.
raw down(int sym, Uint16 unicode = 0, Uint8 scancode = 0) { return key_event(SDL_KEYDOWN, sym, unicode, scancode); }
// SDL gives a character with presses only, so a release has none.
raw up(int sym, Uint8 scancode = 0) { return key_event(SDL_KEYUP, sym, 0, scancode); }

// Pushed after each key: an unreported one lets the read reach this.
constexpr int marker_time = 777;

// The event a raw key press becomes (the marker when none).
event read_key(const raw& pressed) {
    push(pressed);
    // The read below blocks until there is an event, so without the marker a key that is not
    // reported would hang the test.
    push(user_event(marker_time));
    event ev;
    gin >> ev;
    // When the key was reported, the marker is still queued. Reading it keeps it out of the next
    // call and shows that the press gave exactly one event.
    if (ev.type != ev_timer) {
        event marker;
        gin >> marker;
        EXPECT_EQ(marker, tick(marker_time));
    }
    return ev;
}

class Typing : public ::testing::Test {
protected:
    // The queue is emptied after the window opens, so that a test reads just what it pushed.
    void SetUp() override {
        skorn_test::open_window(40, 30);
        drain();
    }
};

// ---- typed ------------------------------------------------------------------------

struct typed_case {
    // A raw key event and the UTF-8 text expected from it, empty when it types nothing.
    const char* name;
    raw pressed;
    std::string want;
};

void PrintTo(const typed_case& c, std::ostream* os) { *os << c.name; }

// Joins the window set up by Typing with a parameter; TestWithParam would bring a second Test
// base.
class Typed : public Typing, public ::testing::WithParamInterface<typed_case> {};

TEST_P(Typed, GivesTheTextOfTheLetterThePressTyped) {
    const typed_case& c = GetParam();
    // For a key that is not reported, read_key gives back the marker, and a timer record types
    // nothing, so such cases also expect "".
    EXPECT_EQ(typed(read_key(c.pressed)), c.want);
}

// Key codes follow Windows-1250 while the font follows ISO 8859-2, and the two differ: code 185 is
// ą in the first and š in the second. The accented cases check that typed doesn't mix them up. A
// letter outside the code page, such as ж, must still come back, while control characters,
// surrogates and keys that are not letters give nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typed,
    ::testing::Values(
        typed_case{"letter", down(SDLK_a, 'a'), "a"},
        typed_case{"letter_with_shift", down(SDLK_a, 'A'), "A"},
        typed_case{"digit", down(SDLK_1, '1'), "1"},
        typed_case{"sign_with_shift", down(SDLK_1, '!'), "!"},
        typed_case{"space", down(SDLK_SPACE, ' '), " "},
        typed_case{"tilde", down('`', '~'), "~"},
        typed_case{"latin1_letter_of_a_world_key", down(SDLK_WORLD_1, 0xE9), u8"é"},
        typed_case{"o_double_acute_without_a_symbol", down(SDLK_UNKNOWN, 0x151, 34), u8"ő"},
        typed_case{"a_ogonek_whose_code_is_s_caron_in_the_font", down(SDLK_UNKNOWN, 0x105, 35), u8"ą"},
        typed_case{"s_caron_whose_code_the_font_lacks", down(SDLK_s, 0x161), u8"š"},
        typed_case{"euro", down(SDLK_e, 0x20AC), u8"€"},
        typed_case{"en_dash", down('-', 0x2013), u8"–"},
        typed_case{"outside_the_code_page", down(SDLK_UNKNOWN, 0x436, 36), u8"ж"},
        typed_case{"last_of_the_first_plane", down(SDLK_UNKNOWN, 0xFFFD, 37), u8"\uFFFD"},
        typed_case{"enter", down(SDLK_RETURN, '\r'), ""},
        typed_case{"tab", down(SDLK_TAB, '\t'), ""},
        typed_case{"backspace", down(SDLK_BACKSPACE, '\b'), ""},
        typed_case{"escape", down(SDLK_ESCAPE, 27), ""},
        typed_case{"delete_despite_its_character", down(SDLK_DELETE, 127), ""},
        typed_case{"ctrl_c", down('c', 3), ""},
        typed_case{"a_byte_the_code_page_leaves_out", down(SDLK_UNKNOWN, 0x81, 38), ""},
        typed_case{"a_surrogate", down(SDLK_UNKNOWN, 0xD800, 39), ""},
        typed_case{"a_non_character", down(SDLK_UNKNOWN, 0xFFFF, 40), ""},
        typed_case{"shift", down(SDLK_LSHIFT), ""},
        typed_case{"arrow", down(SDLK_UP), ""},
        typed_case{"f1", down(SDLK_F1), ""},
        typed_case{"f15_with_a_character", down(SDLK_F15, 'x'), ""},
        typed_case{"arrow_release", up(SDLK_LEFT), ""},
        typed_case{"letter_release_unreported", up(SDLK_a), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every letter and sign of the font's upper half (ISO 8859-2), typed on a
// key of its own: its key code is a Windows-1250 one, yet typed gives the
// letter itself.
TEST_F(Typing, EveryLetterOfTheFontComesBackAsTyped) {
    struct row {
        int unicode;
        const char* utf8;
    };
    // In the order of the font's codes, 0xA0 to 0xFF, 96 rows. The no-break space and the soft
    // hyphen are written as bytes because they can't be seen in the source.
    const row font[] = {
    {0x00A0, u8"\xc2\xa0"}, {0x0104, u8"Ą"}, {0x02D8, u8"˘"}, {0x0141, u8"Ł"}, {0x00A4, u8"¤"}, {0x013D, u8"Ľ"},
    {0x015A, u8"Ś"}, {0x00A7, u8"§"}, {0x00A8, u8"¨"}, {0x0160, u8"Š"}, {0x015E, u8"Ş"}, {0x0164, u8"Ť"},
    {0x0179, u8"Ź"}, {0x00AD, u8"\xc2\xad"}, {0x017D, u8"Ž"}, {0x017B, u8"Ż"}, {0x00B0, u8"°"}, {0x0105, u8"ą"},
    {0x02DB, u8"˛"}, {0x0142, u8"ł"}, {0x00B4, u8"´"}, {0x013E, u8"ľ"}, {0x015B, u8"ś"}, {0x02C7, u8"ˇ"},
    {0x00B8, u8"¸"}, {0x0161, u8"š"}, {0x015F, u8"ş"}, {0x0165, u8"ť"}, {0x017A, u8"ź"}, {0x02DD, u8"˝"},
    {0x017E, u8"ž"}, {0x017C, u8"ż"}, {0x0154, u8"Ŕ"}, {0x00C1, u8"Á"}, {0x00C2, u8"Â"}, {0x0102, u8"Ă"},
    {0x00C4, u8"Ä"}, {0x0139, u8"Ĺ"}, {0x0106, u8"Ć"}, {0x00C7, u8"Ç"}, {0x010C, u8"Č"}, {0x00C9, u8"É"},
    {0x0118, u8"Ę"}, {0x00CB, u8"Ë"}, {0x011A, u8"Ě"}, {0x00CD, u8"Í"}, {0x00CE, u8"Î"}, {0x010E, u8"Ď"},
    {0x0110, u8"Đ"}, {0x0143, u8"Ń"}, {0x0147, u8"Ň"}, {0x00D3, u8"Ó"}, {0x00D4, u8"Ô"}, {0x0150, u8"Ő"},
    {0x00D6, u8"Ö"}, {0x00D7, u8"×"}, {0x0158, u8"Ř"}, {0x016E, u8"Ů"}, {0x00DA, u8"Ú"}, {0x0170, u8"Ű"},
    {0x00DC, u8"Ü"}, {0x00DD, u8"Ý"}, {0x0162, u8"Ţ"}, {0x00DF, u8"ß"}, {0x0155, u8"ŕ"}, {0x00E1, u8"á"},
    {0x00E2, u8"â"}, {0x0103, u8"ă"}, {0x00E4, u8"ä"}, {0x013A, u8"ĺ"}, {0x0107, u8"ć"}, {0x00E7, u8"ç"},
    {0x010D, u8"č"}, {0x00E9, u8"é"}, {0x0119, u8"ę"}, {0x00EB, u8"ë"}, {0x011B, u8"ě"}, {0x00ED, u8"í"},
    {0x00EE, u8"î"}, {0x010F, u8"ď"}, {0x0111, u8"đ"}, {0x0144, u8"ń"}, {0x0148, u8"ň"}, {0x00F3, u8"ó"},
    {0x00F4, u8"ô"}, {0x0151, u8"ő"}, {0x00F6, u8"ö"}, {0x00F7, u8"÷"}, {0x0159, u8"ř"}, {0x016F, u8"ů"},
    {0x00FA, u8"ú"}, {0x0171, u8"ű"}, {0x00FC, u8"ü"}, {0x00FD, u8"ý"}, {0x0163, u8"ţ"}, {0x02D9, u8"˙"},
    };
    // Every row gets a scancode of its own, 1 to 96, as no key is released in between and none has
    // a symbol to tell it from the others.
    Uint8 scancode = 1;
    for (const row& r : font) {
        const event ev = read_key(down(SDLK_UNKNOWN, static_cast<Uint16>(r.unicode), scancode++));
        // If the press was not reported, the type is the marker's, so this failure tells a lost
        // key from a wrongly translated one.
        EXPECT_EQ(ev.type, ev_key) << std::hex << r.unicode;
        EXPECT_EQ(typed(ev), r.utf8) << std::hex << r.unicode << " came as key code " << std::dec << ev.keycode;
    }
}

// Only a key press is typing, whatever its code says.
TEST_F(Typing, OtherRecordsTypeNothing) {
    // Records with a letter's code but another type, a release, code 0, a function key and both
    // ends of int. INT_MIN has no positive counterpart in an int, so it can't be treated as a
    // release by negating it.
    const event records[] = {
        {'a', 5, 6, 0, 0, ev_mouse}, {'a', 0, 0, 0, 70, ev_timer}, {'a', 0, 0, 0, 0, 0},
        {-'a', 0, 0, 0, 0, ev_key},  {0, 0, 0, 0, 0, ev_key},      {key_f0, 0, 0, 0, 0, ev_key},
        {INT_MIN, 0, 0, 0, 0, ev_key}, {INT_MAX, 0, 0, 0, 0, ev_key}};
    for (const event& ev : records) EXPECT_EQ(typed(ev), "") << ev;
    // Here no raw press came before, so the key code alone must be enough: 185 is ą in
    // Windows-1250.
    EXPECT_EQ(typed(event{185, 0, 0, 0, 0, ev_key}), u8"ą") << "a record a program makes itself";
}

// ---- key repeat -------------------------------------------------------------------

// A held key's repeats never go through what is held: it stays as the keys are.
TEST_F(Typing, ABlockingReadWakesForEachRepeat) {
    // The first repeat is due 100 ms after the press and the next 40 ms after that, so the three
    // reads end at 0, 100 and 140.
    gin.key_repeat(true, 100, 40);
    const long long start = gin.time();
    push(down(SDLK_a, 'a'));
    event ev;
    std::vector<long long> after;
    for (int i = 0; i < 3; ++i) {
        gin >> ev;
        EXPECT_EQ(ev, key('a'));
        after.push_back(gin.time() - start);
    }
    // Repeats come as further presses with no release between them, so the key still counts as
    // down.
    EXPECT_TRUE(gin.held('a'));
#ifdef SKORN_TEST_MEMORY
    // The memory backend's clock stands exactly on the due time when a read ends. A real clock can
    // be late, so the other branch sets just the lower bounds.
    EXPECT_EQ(after, (std::vector<long long>{0, 100, 140}));
#else
    EXPECT_GE(after[1], 100);
    EXPECT_GE(after[2], 140);
#endif
    push(up(SDLK_a));
    // The release of a letter is not reported, so the marker must be the next event; a repeat
    // still to come would have been pushed back behind it only if it were not due yet.
    push(user_event(marker_time));
    gin >> ev;
    EXPECT_EQ(ev, tick(marker_time)) << "the release stops it";
    EXPECT_FALSE(gin.held('a'));
    // gin is shared by all the tests, so the setting has to be undone.
    gin.key_repeat(false);
}

#ifdef SKORN_TEST_MEMORY

namespace memory = skorn::backend::memory;

// The whole stream of a script of raw input on the memory backend's clock,
// read by a program that polls every 10 ms, or (late) only at the end.
struct at_time {
    // Must be a multiple of 10, and in rising order within a script. The loop in the test compares
    // for equality, so an entry at 125 would never be pushed and would hold back all those after
    // it.
    long long ms;
    raw in;
};

// What is set up, the script of raw input and the whole stream expected. With on false, the delay
// and interval are not used.
struct repeat_case {
    const char* name;
    bool on;
    int delay, interval;
    int timer;  // ms, or 0 for none
    std::vector<at_time> script;
    long long end;
    bool late;
    std::vector<event> want;
};

void PrintTo(const repeat_case& c, std::ostream* os) { *os << c.name; }

class Repeat : public Typing, public ::testing::WithParamInterface<repeat_case> {};

TEST_P(Repeat, GivesTheHeldKeysPressesAtTheirTimes) {
    const repeat_case& c = GetParam();
    if (c.on) gin.key_repeat(true, c.delay, c.interval);
    if (c.timer) gin.timer(c.timer);
    std::vector<event> got;
    event ev;
    std::size_t next = 0;
    for (long long t = 0; t <= c.end; t += 10) {
        // The clock is moved before the input is pushed, so an event scripted for t arrives at t.
        memory::set_clock(t);
        for (; next < c.script.size() && c.script[next].ms == t; ++next) push(c.script[next].in);
        // A late reader takes nothing until the loop is over. The times are still those of the
        // script, so its repeats must be the same as if it had polled all along.
        if (!c.late)
            while (gin.poll(ev)) got.push_back(ev);
    }
    while (gin.poll(ev)) got.push_back(ev);
    EXPECT_EQ(got, c.want);
    gin.key_repeat(false);
}

// Repeats fall at 500 + 33 * n, and n = 30 gives 1490, the last before the release at 1500: 31
// repeats and the press make 32.
const std::vector<event> backspace_held_1500_ms(32, key(key_backspace));  // the press, then at 500, 533 ... 1490

// At equal times a repeat comes before a tick and before the release. With delay 100 and interval
// 40, a press at 10 repeats at 110, 150 and 190, so the one at 150 precedes tick 150. When b is
// pressed at 150 it takes over from a, repeats at 250 and 290, and its release at 300 doesn't
// bring a back, though a is held until 400.
INSTANTIATE_TEST_SUITE_P(
    Streams, Repeat,
    ::testing::Values(
        repeat_case{"off_by_default", false, 0, 0, 500, {{0, down(SDLK_a, 'a')}, {1500, up(SDLK_a)}}, 1500, false,
                    {key('a'), tick(500), tick(1000), tick(1500)}},
        repeat_case{"after_the_delay_every_interval_among_the_ticks", true, 100, 40, 50,
                    {{10, down(SDLK_a, 'a')}, {200, up(SDLK_a)}}, 300, false,
                    {key('a'), tick(50), tick(100), key('a'), key('a'), tick(150), key('a'), tick(200), tick(250),
                     tick(300)}},
        repeat_case{"backspace_held_with_the_defaults", true, 500, 33, 0,
                    {{0, down(SDLK_BACKSPACE, '\b')}, {1500, up(SDLK_BACKSPACE)}}, 2000, false,
                    backspace_held_1500_ms},
        repeat_case{"due_at_the_release_comes_before_it", true, 100, 10, 0,
                    {{0, down(SDLK_LEFT)}, {130, up(SDLK_LEFT)}}, 300, false,
                    {key(key_left), key(key_left), key(key_left), key(key_left), key(key_left), key(-key_left)}},
        repeat_case{"the_last_key_pressed_repeats_until_its_release", true, 100, 40, 0,
                    {{0, down(SDLK_a, 'a')}, {150, down('b', 'b')}, {300, up('b')}, {400, up(SDLK_a)}}, 600, false,
                    {key('a'), key('a'), key('a'), key('b'), key('b'), key('b')}},
        repeat_case{"a_late_reader_gets_the_same", true, 100, 40, 0,
                    {{0, down(SDLK_a, 'a')}, {150, down('b', 'b')}, {300, up('b')}, {400, up(SDLK_a)}}, 600, true,
                    {key('a'), key('a'), key('a'), key('b'), key('b'), key('b')}},
        // The key's release folds the ticks behind it (event_queue.hpp);
        // the repeats, which never wait in the queue, are all there.
        repeat_case{"a_late_reader_gets_every_repeat_where_ticks_fold", true, 100, 40, 50,
                    {{10, down(SDLK_a, 'a')}, {200, up(SDLK_a)}}, 300, true,
                    {key('a'), key('a'), key('a'), key('a'), tick(200), tick(250), tick(300)}},
        repeat_case{"shift_leaves_the_letter_repeating", true, 100, 40, 0,
                    {{0, down(SDLK_a, 'a')}, {120, down(SDLK_LSHIFT)}, {200, up(SDLK_a)}, {250, up(SDLK_LSHIFT)}},
                    400, false, {key('a'), key('a'), key(key_lshift), key('a'), key('a'), key(-key_lshift)}},
        repeat_case{"shift_alone_does_not_repeat", true, 100, 40, 0,
                    {{0, down(SDLK_RSHIFT)}, {300, up(SDLK_RSHIFT)}}, 400, false,
                    {key(key_rshift), key(-key_rshift)}},
        repeat_case{"an_unreported_key_starts_nothing", true, 100, 40, 0,
                    {{0, down(SDLK_a, 'a')}, {50, down(SDLK_PAUSE)}, {200, up(SDLK_a)}}, 300, false,
                    {key('a'), key('a'), key('a'), key('a')}},
        repeat_case{"losing_the_keyboard_stops_it", true, 100, 40, 0,
                    {{0, down(SDLK_a, 'a')}, {150, focus_event(SDL_APPINPUTFOCUS, 0)}}, 400, false,
                    {key('a'), key('a'), key('a')}}),
    [](const auto& info) { return std::string(info.param.name); });

// Turned off, the key repeating now stops at once; turned on again, only a
// new press repeats.
TEST_F(Typing, TurningRepeatOffStopsItAndOnAgainWaitsForAPress) {
    gin.key_repeat(true, 100, 40);
    push(down(SDLK_a, 'a'));
    event ev;
    std::vector<event> got;
    for (long long t = 0; t <= 400; t += 10) {
        memory::set_clock(t);
        // The a has come at 0, 100 and 140 by now. Turning repeat on again at 200 must not revive
        // it, though it is still held. The b pressed at 250 then comes at 250, 350 and 390.
        if (t == 150) gin.key_repeat(false);
        if (t == 200) gin.key_repeat(true, 100, 40);
        if (t == 250) push(down('b', 'b'));
        while (gin.poll(ev)) got.push_back(ev);
    }
    EXPECT_EQ(got, (std::vector<event>{key('a'), key('a'), key('a'), key('b'), key('b'), key('b')}));
    gin.key_repeat(false);
}

// Any int as the delay and the interval: the least is 1 ms, nothing wraps.
TEST_F(Typing, AnyDelayAndIntervalIsHarmless) {
    // A pair is a delay and an interval. The values below 1 must act as 1, and the largest must
    // not wrap round to a time already past.
    const int values[][2] = {{0, 0}, {-5, INT_MIN}, {INT_MAX, INT_MAX}, {1, INT_MAX}};
    for (const auto& v : values) {
        // The clock was moved to 3 by the pass before, and the presses are counted from a fresh
        // start.
        memory::reset();
        gin.key_repeat(true, v[0], v[1]);
        push(down(SDLK_a, 'a'));
        event ev;
        int presses = 0;
        memory::set_clock(3);
        while (gin.poll(ev) && presses < 100) ++presses;
        // With the press at 0 and the clock at 3, a delay and interval of 1 give repeats at 1, 2
        // and 3, so 4 presses. A delay of 1 with a huge interval gives one repeat, so 2, and a
        // huge delay leaves the press alone. The limit of 100 above ends the loop if the repeats
        // should not advance in time.
        EXPECT_EQ(presses, v[0] <= 1 ? (v[1] <= 1 ? 4 : 2) : 1) << v[0] << ", " << v[1];
        // The key is let go and the queue emptied, so the next pair starts with nothing held.
        push(up(SDLK_a));
        while (gin.poll(ev)) {
        }
    }
    gin.key_repeat(false);
}

#endif

}  // namespace
