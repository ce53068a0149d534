// judge.hpp - a verdict and a reason a student understands, for each thing
// checked: the build, one script's run against the solution's, the waiting.
#ifndef SKORN_GRADE_JUDGE_HPP
#define SKORN_GRADE_JUDGE_HPP

#include "build.hpp"
#include "reference.hpp"
#include "runner.hpp"

#include <string>

namespace grade {

struct verdict {
    bool pass = true;
    std::string reason;      // empty for a pass
    int frame = 0;           // the first frame that differs, or 0
    long long time_ms = -1;  // its time in the script, or -1
    int line = 0;            // the script line then, or 0
    std::string expected_png, actual_png, diff_png;  // the pictures of a differing frame
};

verdict judge_build(const built& b);

// `pictures`: the folder for expected.png, actual.png and diff.png.
verdict judge_run(const settings& opts, const script_ref& s, const replayed& r, const std::string& pictures);

// The share of a core a program used while it had nothing to do.
constexpr double busy_share = 0.5;
verdict judge_waiting(double share);

// "at 40 ms, line 3 of hw3.txt: tick": where in the script a time falls.
std::string where(const script_ref& s, long long time_ms, int line);

}  // namespace grade

#endif
