// The run as a whole: the settings read from the environment, the log, the
// lock every replaced function holds, and what happens at the start and end.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace replay {

constexpr int exit_script = 65;     // the script or a setting is bad
constexpr int exit_gave_up = 69;    // the program kept waiting after the close
constexpr int exit_no_sdl = 70;     // an SDL function could not be found
constexpr int exit_not_saved = 73;  // a frame could not be saved

struct session_state {
    bool configured = false;
    bool used = false;  // any SDL call arrived: this process is the program
    std::string log_path;
    std::FILE* log = nullptr;
    std::recursive_timed_mutex mutex;
    std::thread::id main_thread = std::this_thread::get_id();
};

session_state& session();

// The session, marked as used: every replaced function starts with this.
session_state& use();

// A line in REPLAY_LOG, stamped with the virtual time.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace replay
