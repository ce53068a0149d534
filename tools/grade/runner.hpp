// runner.hpp - one program run under replay for one script, in a folder of
// its own: its frames, its log, what it printed and how it ended.
#ifndef SKORN_GRADE_RUNNER_HPP
#define SKORN_GRADE_RUNNER_HPP

#include "frames.hpp"
#include "process.hpp"
#include "toolchain.hpp"

#include <string>
#include <vector>

namespace grade {

struct replayed {
    outcome how;                      // replay's status (the program's, or its own)
    std::string folder;               // the run's folder
    std::string frames_folder;        // frame-*.bmp and frames.tsv
    std::string log;                  // replay's log
    std::string printed;              // the program's standard output
    std::string replay_said;          // replay's last "replay: " line on standard error
    std::vector<frame_info> frames;
    std::vector<std::string> missing; // files it asked to read that were not there, sorted
    long long end_ms = 0;             // the virtual time of the log's last line
    int end_line = 0;                 // the script line being played then
};

// Runs `binary` on `script` with a working folder of its own (a copy of
// `files`, the program's folder, when given), saving the frames `frames`
// names (replay's --frames), stopped after `timeout_s` seconds; everything
// goes in `folder`.
replayed run_replayed(const toolchain& t, const std::string& binary, const std::string& files,
                      const std::string& script, const std::string& frames, int timeout_s,
                      const std::string& folder);

// A fresh working folder for a program: a copy of its own folder (files it
// reads), or empty for a one-file program.
bool fresh_work_folder(const std::string& files, const std::string& work);

}  // namespace grade

#endif
