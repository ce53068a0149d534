/*
 * Turns a script into one run of a program under the replay tool, then judges the frames that run
 * left on disk. The replay function makes a fresh folder, writes the script there, runs one shell
 * command and parses the log into per-line frame counts. The result object holds those counts, the
 * log text and the folder path, and its methods reopen the frame files on each call, so the folder
 * must outlast the result. The matching functions walk the counts to pair each frame with its
 * script line and a wanted picture.
 */
#include "replay_run.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace program_test {

namespace {

std::string hex(std::uint32_t p) {
    char s[16];
    std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(p));
    return s;
}

// Each run gets its own folder, named after the test, so tests can run in
// parallel and a failing run's frames stay there to be looked at. A binary
// run whole and shuffled runs the same tests beside their own entries, so
// its folders are named apart.
std::string fresh_dir() {
    // Counts runs within this process, so two runs in one test get different folders. A test must
    // be running, as the folder takes its name from the current test.
    static int runs = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests have slashes
    if (GTEST_FLAG_GET(shuffle)) name += ".shuffled";
    std::string dir = std::string(REPLAY_RUNS) + "/" + name + "." + std::to_string(++runs);
    // Clearing the folder first keeps frames of an earlier run from passing as saved by this one.
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

}  // namespace

std::string difference(const picture& want, const picture& got) {
    // Sizes are settled first because the loop below indexes both pictures by the length of one.
    if (want.w != got.w || want.h != got.h)
        return "size " + std::to_string(got.w) + " x " + std::to_string(got.h) + ", want " +
               std::to_string(want.w) + " x " + std::to_string(want.h);
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < want.px.size(); ++i)
        if (want.px[i] != got.px[i] && count++ == 0) first = i;
    if (count == 0) return "";
    // The index runs row after row: with a width of 4, index 6 is x = 2, y = 1.
    const int x = static_cast<int>(first % static_cast<std::size_t>(want.w));
    const int y = static_cast<int>(first / static_cast<std::size_t>(want.w));
    return std::to_string(count) + " pixels differ, first at (" + std::to_string(x) + ", " +
           std::to_string(y) + "): " + hex(got.px[first]) + ", want " + hex(want.px[first]);
}

int run_result::frames() const {
    int n = 0;
    for (int k : frames_after_line) n += k;
    return n;
}

std::string run_result::frame_file(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "/frames/frame-%06d.bmp", n);
    return dir + name;
}

bool run_result::saved(int n) const {
    return std::ifstream(frame_file(n)).good();
}

picture run_result::frame(int n) const { return load_bmp(frame_file(n)); }

std::vector<picture> run_result::pictures() const {
    std::vector<picture> all;
    // An unsaved frame goes in as an empty picture, which keeps frame n at index n - 1.
    for (int n = 1; n <= frames(); ++n) all.push_back(frame(n));
    return all;
}

std::string run_result::log_line(const std::string& text) const {
    std::istringstream lines(log);
    for (std::string l; std::getline(lines, l);)
        if (l.find(text) != std::string::npos) return l;
    return "";
}

run_result replay(const std::string& program, const std::string& script, const run_options& options) {
    run_result r;
    r.dir = fresh_dir();
    {
        // The inner block closes the stream, so the script is fully on disk before the command
        // below reads it.
        std::ofstream f(r.dir + "/script");
        for (char c : script) f << (c == ';' ? '\n' : c);
        f << '\n';
    }
    // The program starts in the run's folder, so the files it writes land
    // there.
    std::string cmd = "cd '" + r.dir + "' && ";
    if (!options.fixed_rand.empty()) {
        // The preload reaches the launcher's helpers too; in a sanitizer
        // build they would refuse to start with a library ahead of ASan's.
        const char* asan = std::getenv("ASAN_OPTIONS");
        cmd += "FIXED_RAND='" + options.fixed_rand + "' LD_PRELOAD='" + FIXED_RAND_LIBRARY + "' ASAN_OPTIONS='" +
               (asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0' ";
    }
    cmd += std::string("'") + REPLAY_TOOL + "' --timeout 120 --frames " + options.frames + " --out '" + r.dir +
           "/frames' --log '" + r.dir + "/log' " + (options.sound ? "--sound '" + r.dir + "/sound.wav' " : "") + "'" +
           r.dir + "/script' -- '" + program + "' " + options.args +
           " > '" + r.dir + "/output' 2>&1";
    const int raw = std::system(cmd.c_str());
    // -1 stands for a shell that could not be started or was ended by a signal.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;

    // Log lines read "t=MS line N: TEXT" or "t=MS frame N[ saved]".
    std::ifstream log(r.dir + "/log");
    r.frames_after_line.assign(1, 0);
    for (std::string l; std::getline(log, l);) {
        r.log += l + '\n';
        std::istringstream words(l);
        std::string clock, what;
        words >> clock >> what;
        if (what == "line") {
            std::size_t n = 0;
            words >> n;
            if (r.frames_after_line.size() < n + 1) r.frames_after_line.resize(n + 1, 0);
        } else if (what == "frame" && l.find("saved as the last") == std::string::npos) {
            ++r.frames_after_line.back();
        }
    }
    return r;
}

run_result replay(const std::string& program, const std::string& script, const std::string& frames) {
    run_options o;
    o.frames = frames;
    return replay(program, script, o);
}

::testing::AssertionResult frames_match(const run_result& run,
                                        const std::function<picture(std::size_t line, int n)>& want) {
    int n = 0, compared = 0, differ = 0;
    std::string first;
    for (std::size_t line = 0; line < run.frames_after_line.size(); ++line)
        for (int k = 0; k < run.frames_after_line[line]; ++k) {
            // The model is called before the check for a saved file, so one that keeps state also
            // steps through unsaved frames.
            const picture w = want(line, ++n);
            if (!run.saved(n)) continue;
            ++compared;
            const std::string d = difference(w, run.frame(n));
            if (!d.empty() && differ++ == 0)
                first = "frame " + std::to_string(n) + ": " + d + " (" + run.frame_file(n) + ")";
        }
    // A run with nothing to compare fails instead of passing unnoticed.
    if (compared == 0)
        return ::testing::AssertionFailure() << "no frame was saved to compare (in " << run.dir << ")";
    if (differ == 0) return ::testing::AssertionSuccess() << compared << " frames match";
    return ::testing::AssertionFailure() << differ << " of " << compared << " frames differ; the first is " << first;
}

::testing::AssertionResult frames_match(const run_result& run, const std::vector<picture>& want) {
    // Equal counts keep the index n - 1 below in range. Zero frames against an empty list still
    // fails, in the overload called last.
    if (run.frames() != static_cast<int>(want.size()))
        return ::testing::AssertionFailure() << run.frames() << " frames presented, want " << want.size();
    for (int n = 1; n <= run.frames(); ++n)
        if (!run.saved(n)) return ::testing::AssertionFailure() << "frame " << n << " was not saved";
    return frames_match(run, [&](std::size_t, int n) { return want[static_cast<std::size_t>(n - 1)]; });
}

picture drawn(const skorn::canvas& c, const std::string& path) {
    // A failed expectation does not stop the function, so the file is read either way.
    EXPECT_TRUE(c.save(path)) << path;
    return load_bmp(path);
}

std::string scratch_file(const std::string& name) {
    return std::string(REPLAY_RUNS) + "/" + name + "-" + std::to_string(getpid());
}

}  // namespace program_test
