// The script's player: where the script is, and playing its next piece when
// the program reads, pumps or (with REPLAY_PACE=clock) lets time pass.
#pragma once

#include "script.hpp"

#include <cstdint>
#include <string>

namespace replay {

constexpr int most_waits_after_end = 10;  // failed SDL_WaitEvent calls before giving up
constexpr long most_polls_after_end = 100000;

struct player_state {
    parsed_script script;
    std::string script_name;
    std::size_t pc = 0;
    int logged_line = 0;
    std::uint32_t done_in_step = 0;  // ticks of a `tick N` already fired
    bool in_wait = false;
    std::uint64_t wait_until = 0;
    bool close_sent = false;
    int waits_after_end = 0;
    long polls_after_end = 0;
    bool pace_clock = false;    // REPLAY_PACE=clock
    unsigned long reached = 0;  // events posted and timer callbacks made
};

player_state& player();

enum class advance_result { progress, wait_over, exhausted };

// Plays the next piece of the script: one whole line, one tick of a `tick N`,
// or one timer firing inside a `wait`.
advance_result advance();

// REPLAY_PACE=clock: the clock moves to `until`, and the script with it.
void play_until(std::uint64_t until);

// The program lets `ms` pass (SDL_Delay, a sleep): the clock moves, and
// with REPLAY_PACE=clock the script with it.
void let_time_pass(std::uint64_t ms);

// After the script: close the window once, then report "no event".
bool end_of_script();

// Stops a program that keeps waiting for events after the close.
[[noreturn]] void give_up();

}  // namespace replay
