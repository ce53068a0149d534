// process.hpp - running one command: in a folder, its output to files, with
// a time limit, in a process group of its own (so whatever it starts goes
// with it); and a pool that runs jobs side by side.
#ifndef SKORN_GRADE_PROCESS_HPP
#define SKORN_GRADE_PROCESS_HPP

#include <functional>
#include <string>
#include <vector>

namespace grade {

struct command {
    std::vector<std::string> argv;
    std::string folder;                // working folder ("" = this one)
    std::string out_file, err_file;    // "" = /dev/null
    std::vector<std::string> env;      // NAME=VALUE added to the environment
    double limit_s = 0;                // killed (the whole group) after this; 0 = never
};

struct outcome {
    bool started = false;
    bool timed_out = false;
    int status = -1;        // the exit status, or -1
    int signal = 0;         // the signal that ended it, or 0
    double wall_s = 0;
};

outcome run(const command& c);

// Runs a command with no input for `settle_s` + `span_s` seconds of real
// time, then kills it: the share of one core it used during the span (after
// it has had `settle_s` to start), or -1 when it ended before.
double cpu_share(const command& c, double settle_s, double span_s);

// Runs jobs(0) ... jobs(n - 1) on `workers` threads; returns when all ended.
void in_parallel(int n, int workers, const std::function<void(int)>& job);

// The cores this process may use.
int cores();

// The whole file (at most `most` bytes), "" when it cannot be read.
std::string read_text(const std::string& path, std::size_t most = 1 << 20);

}  // namespace grade

#endif
