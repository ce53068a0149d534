// Runs a built demo program through tools/replay and reads back what it did:
// the saved frames, the log of its presents and of the script lines played,
// and its exit status.
#ifndef DEMOS_REPLAY_RUN_HPP
#define DEMOS_REPLAY_RUN_HPP

#include <string>
#include <vector>

#include "bmp_file.hpp"

namespace demos_test {

// "" when the pictures are equal, otherwise where and how they first differ.
std::string difference(const picture& want, const picture& got);

struct run_result {
    int status = -1;                 // the program's exit status, as replay reports it
    std::string dir;                 // where the frames and the log are
    std::vector<std::string> log;    // the log, a line each
    // Frames presented after each script line, before the next one is played;
    // [0] counts those before the first line.
    std::vector<int> frames_after_line;

    int frames() const;              // frames presented in all
    bool saved(int n) const;         // whether frame n was saved
    picture frame(int n) const;      // frame n (1 = the first presented)
    std::string log_line(const std::string& text) const;  // the first log line holding text, or ""
};

// Runs `program` under replay with `script` (lines separated by '\n'),
// saving the frames that `frames` names (replay's --frames syntax).
run_result replay(const std::string& program, const std::string& script,
                  const std::string& frames = "all");

}  // namespace demos_test

#endif
