// Runs a built program through tools/replay and reads back what it did: the
// saved frames, the log of its presents and of the script lines played, and
// its exit status; and compares its frames with what a test's model of the
// program draws. The program tests and the lessons' checker share it.
#ifndef SKORN_TEST_REPLAY_RUN_HPP
#define SKORN_TEST_REPLAY_RUN_HPP

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_file.hpp"
#include "graphics.hpp"

namespace program_test {

// "" when the pictures are equal, otherwise how many pixels differ and where
// and how they first differ.
std::string difference(const picture& want, const picture& got);

struct run_result {
    int status = -1;                 // the program's exit status, as replay reports it
    std::string dir;                 // the run's folder: the program's current folder too
    std::string log;                 // replay's log, whole
    // Frames presented after each script line, before the next one is played;
    // [0] counts those before the first line.
    std::vector<int> frames_after_line;

    int frames() const;              // frames presented in all
    bool saved(int n) const;         // whether frame n was saved
    std::string frame_file(int n) const;
    picture frame(int n) const;      // frame n (1 = the first presented)
    std::vector<picture> pictures() const;  // every frame presented, in order
    std::string log_line(const std::string& text) const;  // the first log line holding text, or ""
};

struct run_options {
    std::string frames = "all";      // the frames saved, in replay's --frames syntax
    std::string fixed_rand;          // when not empty, the list rand() answers from ("3,1,4")
    std::string args;                // the program's arguments, as a shell reads them
    bool sound = false;              // the program's sound kept as DIR/sound.wav (replay's --sound)
};

// Runs `program` under replay with `script` (lines separated by '\n' or ';').
run_result replay(const std::string& program, const std::string& script, const run_options& options = {});
// The same, saving the frames that `frames` names.
run_result replay(const std::string& program, const std::string& script, const std::string& frames);

// The lines of a script written with ";" between them, as a model plays them.
inline std::vector<std::string> script_lines(const std::string& script) {
    std::vector<std::string> out;
    std::istringstream in(script);
    for (std::string l; std::getline(in, l, ';');) out.push_back(l);
    return out;
}

inline run_options fixed_rand(const std::string& list) {
    run_options o;
    o.fixed_rand = list;
    return o;
}
inline run_options with_args(const std::string& args) {
    run_options o;
    o.args = args;
    return o;
}

// The run's frames against a model of the program: `want(line, n)` is called
// for every frame the program presented, n = 1, 2, ... in order, with the
// script line it came after (0: before the first), so that a model can step
// as it goes; each saved frame is compared with it pixel for pixel. Fails
// with the first frame that differs (its file is kept) and how many do.
::testing::AssertionResult frames_match(const run_result& run,
                                        const std::function<picture(std::size_t line, int n)>& want);
// The same against one picture for each frame presented, no more, no fewer.
::testing::AssertionResult frames_match(const run_result& run, const std::vector<picture>& want);

// What the library draws on `c`, read back through the BMP file `path`.
picture drawn(const skorn::canvas& c, const std::string& path);
// A file name of its own for this process, beside the runs' folders.
std::string scratch_file(const std::string& name);

}  // namespace program_test

#endif
