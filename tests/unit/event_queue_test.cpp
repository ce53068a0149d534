// The queue's rules without SDL or a browser: what joins, what only moves the
// motion before it and what is let go; a key, a button or the close behind a
// backlog of the timer's ticks folds them into one, the latest; nothing else
// does, and nothing but the timer's ticks is ever folded. And the wide clock
// that SDL's 32-bit count becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_queue.hpp"
#include "wide_clock.hpp"

using namespace skorn::backend;

namespace {

// A queue written as letters: T3 a tick of the timer at 3 ms, P5 a tick
// pushed by someone else with code 5, M a motion, K a key (k its release),
// B a button, W a wheel notch, Q the close, F the focus lost, O any other.
std::vector<input> events(const std::string& text) {
    std::vector<input> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        input in;
        switch (text[i]) {
            case 'T': case 'P': {
                in.kind = input::tick;
                in.from_timer = text[i] == 'T';
                std::size_t used = 0;
                in.time = std::stoll(text.substr(i + 1), &used);
                i += used;
                break;
            }
            case 'M': in.kind = input::motion; break;
            case 'K': case 'k': in.kind = input::key; in.sym = 'a'; in.pressed = text[i] == 'K'; break;
            case 'B': in.kind = input::mouse_button; in.button = 1; in.pressed = true; break;
            case 'W': in.kind = input::mouse_button; in.button = 4; in.pressed = true; break;
            case 'Q': in.kind = input::quit; break;
            case 'F': in.kind = input::focus_lost; break;
            case 'O': in.kind = input::other; break;
            default: ADD_FAILURE() << "no event is written " << text[i];
        }
        out.push_back(in);
    }
    return out;
}

std::string text_of(const input& in) {
    switch (in.kind) {
        case input::tick: return (in.from_timer ? "T" : "P") + std::to_string(in.time);
        case input::motion: return "M";
        case input::key: return in.pressed ? "K" : "k";
        case input::mouse_button: return in.button == 4 ? "W" : "B";
        case input::quit: return "Q";
        default: return "?";
    }
}

struct fold_case {
    const char* name;
    const char* pushed;
    const char* read;  // what comes out, in order
};

class Fold : public ::testing::TestWithParam<fold_case> {};

// Everything pushed, then everything read; and the count of ticks the
// timer's cap is kept by follows what is really there at every step.
TEST_P(Fold, ReadsBack) {
    event_queue q;
    int ticks = 0;
    for (const input& in : events(GetParam().pushed)) {
        q.push_back(in);
        ticks = 0;
        event_queue copy = q;
        for (input e; copy.pop_front(e);) ticks += e.kind == input::tick;
        ASSERT_EQ(q.ticks(), ticks);
    }
    std::string read;
    for (input in; q.pop_front(in);) {
        read += text_of(in);
        ASSERT_GE(q.ticks(), 0);
    }
    EXPECT_EQ(read, GetParam().read);
    EXPECT_EQ(q.ticks(), 0);
    EXPECT_TRUE(q.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fold,
    ::testing::Values(
        fold_case{"two_ticks_stay", "T1T2K", "T1T2K"},
        fold_case{"three_become_the_latest", "T1T2T3K", "T3K"},
        fold_case{"motion_keeps_its_order", "T1MT2MMT3MK", "MMMT3MK"},
        fold_case{"a_release_a_button_the_wheel_the_close", "T1T2T3kT4T5T6BT7T8T9WT10T11T12Q", "T3kT6BT9WT12Q"},
        fold_case{"motion_alone_folds_nothing", "T1T2T3T4M", "T1T2T3T4M"},
        fold_case{"ticks_behind_the_key_wait", "T1T2T3KT4T5T6", "T3KT4T5T6"},
        fold_case{"ticks_before_a_key_stay_before_it", "T1T2T3KT4T5T6T7K", "T3KT7K"},
        fold_case{"pushed_ticks_are_never_folded", "P1P2P3T4P5K", "P1P2P3T4P5K"},
        fold_case{"pushed_and_timer_ticks_mixed", "T1P2T3T4P5K", "P2T4P5K"}),
    [](const auto& info) { return std::string(info.param.name); });

enum outcome { joined, moved, dropped };

struct keep_case {
    const char* name;
    const char* unit;  // what waits: this, `times` over, then `tail`
    int times;
    const char* tail;
    const char* comes;
    outcome want;
};

class Keep : public ::testing::TestWithParam<keep_case> {};

// One event comes to a queue that holds `unit` x `times` + `tail`: it joins
// at the end, only moves the motion there, or is let go.
TEST_P(Keep, JoinsMovesOrLetsGo) {
    const keep_case& c = GetParam();
    event_queue q;
    const std::vector<input> unit = events(c.unit), tail = events(c.tail);
    for (int i = 0; i < c.times; ++i)
        for (const input& in : unit) q.push_back(in);
    for (const input& in : tail) q.push_back(in);
    const std::size_t before = q.size();
    input in = events(c.comes)[0];
    in.x = 999;
    const bool kept = q.keep(in);
    EXPECT_EQ(kept, c.want != dropped);
    EXPECT_EQ(q.size(), c.want == joined ? before + 1 : before);
    if (c.want != dropped) {
        EXPECT_EQ(text_of(q[q.size() - 1]), text_of(in));
        EXPECT_EQ(q[q.size() - 1].x, 999);
    }
    if (c.want == moved) {
        EXPECT_NE(q[q.size() - 2].x, 999);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Keep,
    ::testing::Values(
        keep_case{"motion_joins_a_short_queue", "M", long_queue - 1, "", "M", joined},
        keep_case{"motion_moves_the_motion_ending_a_long_queue", "M", long_queue, "", "M", moved},
        keep_case{"ticks_count_in_the_length", "T1M", (long_queue - 1) / 2, "M", "M", moved},
        keep_case{"motion_behind_a_key_joins_a_long_queue", "M", long_queue, "K", "M", joined},
        keep_case{"motion_behind_a_tick_joins_a_long_queue", "M", long_queue, "T1", "M", joined},
        keep_case{"a_key_joins_up_to_the_most", "K", most_waiting - 1, "", "K", joined},
        keep_case{"a_key_is_let_go_past_the_most", "K", most_waiting, "", "K", dropped},
        keep_case{"a_button_is_let_go_past_the_most", "K", most_waiting, "", "B", dropped},
        keep_case{"motion_is_let_go_past_the_most", "K", most_waiting, "", "M", dropped},
        keep_case{"the_close_is_kept_past_the_most", "K", most_waiting, "", "Q", joined},
        keep_case{"a_tick_joins_below_the_cap", "T1", max_waiting_ticks - 1, "", "T2", joined},
        keep_case{"the_timers_tick_is_let_go_at_the_cap", "T1", max_waiting_ticks, "", "T2", dropped},
        keep_case{"the_cap_counts_pushed_ticks", "P1", max_waiting_ticks, "", "T2", dropped},
        keep_case{"a_pushed_tick_is_not_capped", "T1", max_waiting_ticks, "", "P2", joined},
        keep_case{"the_focus_lost_is_never_queued", "K", 1, "", "F", dropped},
        keep_case{"another_kind_is_never_queued", "K", 1, "", "O", dropped}),
    [](const auto& info) { return std::string(info.param.name); });

// Read as they come, ticks are never folded; the count of those behind the
// last key is kept while the ones before it are read, so that a key behind
// two new ticks folds nothing.
TEST(FoldWhileReading, OnlyTicksThatStillWaitCount) {
    event_queue q;
    for (const input& in : events("T1T2T3K")) q.push_back(in);
    input in;
    ASSERT_TRUE(q.pop_front(in));
    EXPECT_EQ(text_of(in), "T3");
    ASSERT_TRUE(q.pop_front(in));
    EXPECT_EQ(text_of(in), "K");
    for (const input& e : events("T4T5K")) q.push_back(e);
    std::string read;
    for (input e; q.pop_front(e);) read += text_of(e);
    EXPECT_EQ(read, "T4T5K");
    // A long run read one by one (a queue growing past its first 64 places).
    for (int i = 0; i < 200; ++i) q.push_back(events("T" + std::to_string(i))[0]);
    q.push_back(events("K")[0]);
    read.clear();
    for (input e; q.pop_front(e);) read += text_of(e);
    EXPECT_EQ(read, "T199K");
}

// SDL's count wraps after 2^32 ms; the clock goes on, and a reading a little
// behind the latest (another thread's) never takes it back.
TEST(WideClock, GoesOnPastEveryWrapAndNeverBack) {
    const long long two32 = 1LL << 32;
    struct step {
        std::uint32_t count;
        long long want;
    };
    const step steps[] = {{0, 0},
                          {5, 5},
                          {3, 5},  // behind: unchanged
                          {0x7FFFFFFFu, 0x7FFFFFFF},
                          {0x80000001u, 0x80000001LL},
                          {0xFFFFFFF0u, 0xFFFFFFF0LL},
                          {10, two32 + 10},
                          {0xFFFFFFF5u, two32 + 10},  // behind, across the wrap
                          {0x80000000u, two32 + 0x80000000LL},
                          {0xC0000000u, two32 + 0xC0000000LL},
                          {0, 2 * two32},
                          {7, 2 * two32 + 7}};
    wide_clock clock;
    for (const step& s : steps) EXPECT_EQ(clock.read(s.count), s.want) << s.count;
}

}  // namespace
