// runner.cpp - replay runs: the frames compared are saved, and replay's
// frames.tsv (or, from an older replay, its log) gives every frame's time,
// script line and marks.
#include "runner.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace grade {

// Whatever was in `work` is deleted first, so a program never finds files that an earlier run
// left.
bool fresh_work_folder(const std::string& files, const std::string& work) {
    std::error_code ec;
    fs::remove_all(work, ec);
    // create_directories also returns false, with no error set, when the folder is already there;
    // only false together with an error is a failure.
    if (!fs::create_directories(work, ec) && ec) return false;
    if (!files.empty()) fs::copy(files, work, fs::copy_options::recursive, ec);
    return !ec;
}

replayed run_replayed(const toolchain& t, const std::string& binary, const std::string& files,
                      const std::string& script, const std::string& frames, int timeout_s,
                      const std::string& folder) {
    replayed r;
    // replay runs in the program's working folder: every path it gets is whole.
    r.folder = fs::absolute(folder).lexically_normal().string();
    r.frames_folder = r.folder + "/frames";
    r.log = r.folder + "/replay.log";
    const std::string work = r.folder + "/work";
    std::error_code ec;
    fs::create_directories(r.folder, ec);
    fresh_work_folder(files, work);
    command c;
    // Everything after "--" is the program to run. The script and the binary are passed as given,
    // so a relative path would be looked up from the work folder.
    c.argv = {t.replay, "--frames", frames, "--out", r.frames_folder, "--log", r.log,
              "--timeout", std::to_string(timeout_s), script, "--", binary};
    c.folder = work;
    const std::string missing = r.folder + "/missing.txt";
    if (!t.files_preload.empty()) {
        // A preload already set is kept behind the grader's own library, separated by a colon,
        // instead of being replaced.
        const char* was = std::getenv("LD_PRELOAD");
        c.env = {"LD_PRELOAD=" + t.files_preload + (was && *was ? std::string(":") + was : ""),
                 "SKORN_GRADE_MISSING=" + missing, "SKORN_GRADE_PROGRAM=" + binary};
    }
    c.env.insert(c.env.end(), t.run_env.begin(), t.run_env.end());
    c.out_file = r.folder + "/stdout.txt";
    c.err_file = r.folder + "/stderr.txt";
    // With a timeout of 20 this is 35 seconds, so that replay normally ends by itself and can
    // still write its log and its message.
    c.limit_s = timeout_s + 15;  // replay's own limit, and its 5 s grace, first
    r.how = run(c);
    r.printed = read_text(c.out_file);
    const std::string said = read_text(c.err_file);
    // Goes through standard error line by line; a later "replay: " line replaces an earlier one.
    // The prefix is 8 characters, so "replay: closed" leaves "closed". A last line without a line
    // end counts too.
    for (std::size_t at = 0; at < said.size();) {
        std::size_t end = said.find('\n', at);
        if (end == std::string::npos) end = said.size();
        if (said.compare(at, 8, "replay: ") == 0) r.replay_said = said.substr(at + 8, end - at - 8);
        at = end + 1;
    }
    read_frames(r.frames_folder, r.log, r.frames);
    std::ifstream lacked(missing);
    // The set sorts the names and drops repeats, so the list does not depend on how often or in
    // what order the files were asked for.
    std::set<std::string> names;
    for (std::string name; std::getline(lacked, name);)
        if (!name.empty()) names.insert(name);
    r.missing.assign(names.begin(), names.end());
    std::ifstream log(r.log);
    for (std::string line; std::getline(log, line);) {
        long long t_ms = 0;
        int n = 0;
        if (std::sscanf(line.c_str(), "t=%lld", &t_ms) == 1) r.end_ms = t_ms;
        if (std::sscanf(line.c_str(), "t=%lld line %d:", &t_ms, &n) == 2) r.end_line = n;
    }
    return r;
}

}  // namespace grade
