#include "replay_run.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace demos_test {

namespace {

std::string hex(std::uint32_t p) {
    char s[16];
    std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(p));
    return s;
}

// Each run gets its own folder, named after the test, so tests can run in
// parallel and a failing run's frames stay there to be looked at.
std::string fresh_dir() {
    static int runs = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(DEMOS_WORK_DIR) + "/" + info->test_suite_name() + "." +
                      info->name() + "." + std::to_string(++runs);
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

}  // namespace

std::string difference(const picture& want, const picture& got) {
    if (want.w != got.w || want.h != got.h)
        return "size " + std::to_string(got.w) + " x " + std::to_string(got.h) + ", want " +
               std::to_string(want.w) + " x " + std::to_string(want.h);
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < want.px.size(); ++i)
        if (want.px[i] != got.px[i] && count++ == 0) first = i;
    if (count == 0) return "";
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

static std::string frame_file(const std::string& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.bmp", n);
    return dir + name;
}

bool run_result::saved(int n) const {
    return std::ifstream(frame_file(dir, n)).good();
}

picture run_result::frame(int n) const { return load_bmp(frame_file(dir, n)); }

std::string run_result::log_line(const std::string& text) const {
    for (const auto& l : log)
        if (l.find(text) != std::string::npos) return l;
    return "";
}

run_result replay(const std::string& program, const std::string& script,
                  const std::string& frames) {
    run_result r;
    r.dir = fresh_dir();
    const std::string script_path = r.dir + "/script.txt";
    std::ofstream(script_path) << script << '\n';
    const std::string cmd = std::string("'") + DEMOS_REPLAY_TOOL + "' --timeout 120 --frames " +
                            frames + " --out '" + r.dir + "' --log '" + r.dir + "/log.txt' '" +
                            script_path + "' -- '" + program + "' > '" + r.dir +
                            "/output.txt' 2>&1";
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;

    // Log lines read "t=MS line N: TEXT" or "t=MS frame N[ saved]".
    std::ifstream log(r.dir + "/log.txt");
    r.frames_after_line.assign(1, 0);
    for (std::string l; std::getline(log, l);) {
        r.log.push_back(l);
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

}  // namespace demos_test
