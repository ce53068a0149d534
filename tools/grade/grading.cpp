// grading.cpp - building, running and judging in pools: the builds and the
// runs on `jobs` workers, the waiting checks on no more workers than cores
// (each must have a core to itself to show what it would take of one).
#include "grading.hpp"

#include "judge.hpp"
#include "process.hpp"
#include "runner.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace grade {
namespace {

// Holds for one compiler run, the solution's and each student's alike.
constexpr double build_limit_s = 120;
// The waiting check: a moment to start, then the span measured (half a
// second is 50 of the clock's ticks: an idle program shows 0 to 2 of them,
// a busy one 50; the class waits for these, two cores at a time).
constexpr double settle_s = 0.25, span_s = 0.5;

// Empty for a single .cpp file, which brings no other files along; a folder's path is made
// absolute.
std::string files_of(const program& p) { return p.folder ? fs::absolute(p.source).string() : ""; }

// Starts the binary directly, without replay, so no script feeds it events. SDL's dummy drivers
// let it run with no display or sound device. The work folder is made afresh first, so nothing a
// replayed run wrote there is carried over.
double waiting_share(const program& p, const std::string& binary, const std::string& folder) {
    command c;
    c.argv = {binary};
    c.folder = folder + "/work";
    fresh_work_folder(files_of(p), c.folder);
    c.env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    c.out_file = folder + "/stdout.txt";
    c.err_file = folder + "/stderr.txt";
    return cpu_share(c, settle_s, span_s);
}

// Call it only when nothing needs the pictures any more: after the verdict, and for the solution
// after write_reference. Errors are ignored, since a leftover folder does not change a result.
void remove_frames(const replayed& r) {
    std::error_code ec;
    fs::remove_all(r.frames_folder, ec);
    fs::remove_all(r.folder + "/work", ec);
}

}  // namespace

program submission(const std::string& path) {
    program p;
    p.source = path;
    std::error_code ec;
    p.folder = fs::is_directory(path, ec);
    fs::path name = fs::path(path).lexically_normal();
    // "class/anna/" ends in an empty file name, so its parent "class/anna" is used and the name is
    // "anna".
    if (name.filename().empty()) name = name.parent_path();
    p.name = p.folder ? name.filename().string() : name.stem().string();
    return p;
}

std::vector<program> submissions(const std::string& folder) {
    std::vector<program> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        const std::string ext = it->path().extension().string();
        if (it->is_directory(ec) || (it->is_regular_file(ec) && (ext == ".cpp" || ext == ".cc" || ext == ".cxx")))
            out.push_back(submission(it->path().string()));
    }
    // anna.cpp beside anna/: two students in one name; the file keeps its
    // whole name so that neither's work folder is the other's.
    std::set<std::string> folders;
    // All folder names are gathered first, because the iteration may list anna.cpp before anna/.
    for (const auto& p : out)
        if (p.folder) folders.insert(p.name);
    std::set<std::string> seen;
    // With anna.cpp and anna.cc and no folder anna, the first one met stays "anna" and the other
    // takes its whole file name. Folders are never renamed.
    for (auto& p : out)
        if (!p.folder && (folders.count(p.name) || !seen.insert(p.name).second))
            p.name = fs::path(p.source).filename().string();
    std::sort(out.begin(), out.end(), [](const program& a, const program& b) { return a.name < b.name; });
    return out;
}

int check_scripts(const toolchain& t, const std::vector<std::string>& scripts, const std::string& work,
                  std::string& error) {
    // Stops at the first script that is refused, so `error` is about that one alone.
    for (const auto& s : scripts) {
        command c;
        // replay checks the whole script before it starts the program.
        c.argv = {t.replay, "--frames", "none", "--out", work + "/script-check", s, "--", "/bin/true"};
        c.err_file = work + "/script-check.txt";
        const outcome o = run(c);
        if (o.status != 0) {
            error = read_text(c.err_file);
            while (!error.empty() && error.back() == '\n') error.pop_back();
            if (error.empty()) error = "replay cannot check the script " + s;
            // Only replay's status 65 blames the script; any other failure means that the check
            // itself could not be done.
            return o.status == 65 ? bad_script : incomplete;
        }
    }
    return graded;
}

// The order matters: build, replay all scripts, judge each run, check the waiting, write the
// reference, and only then delete the frames. The first failure returns at once and leaves the
// work folder as it is for a look.
int make_reference(const toolchain& t, const program& solution, const std::vector<std::string>& scripts,
                   const settings& opts, const std::string& work, const std::string& folder, int jobs,
                   reference& ref, std::string& error) {
    std::error_code ec;
    const std::string dir = work + "/solution";
    fs::create_directories(dir, ec);
    const std::string binary = dir + "/program";
    const built b = build(t, solution, binary, build_limit_s);
    if (!b.ok) {
        error = "the solution " + solution.source + " does not compile: " + b.first_error + " (all of it in " +
                b.log + ")";
        return solution_does_not_build;
    }
    ref = reference{};
    ref.opts = opts;
    const std::vector<std::string> names = script_names(scripts);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        script_ref s;
        s.name = names[i];
        s.path = scripts[i];
        ref.scripts.push_back(s);
    }
    // Sized before the pool starts, so each worker fills only its own slot and needs no lock.
    // Index i means the same script in scripts, names, ref.scripts and runs.
    std::vector<replayed> runs(scripts.size());
    in_parallel(static_cast<int>(scripts.size()), jobs, [&](int i) {
        runs[i] = run_replayed(t, fs::absolute(binary).string(), files_of(solution), fs::absolute(scripts[i]).string(),
                               "all", opts.timeout_s, dir + "/" + names[i]);
    });
    // The solution is held to the same rules as a submission, against itself.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // A copy, given this run's own frames as the expected ones; ref.scripts stays untouched by
        // the self-check.
        script_ref self = ref.scripts[i];
        self.frames = runs[i].frames;
        self.frames_folder = runs[i].frames_folder;
        {
            std::ifstream f(scripts[i]);
            for (std::string line; std::getline(f, line);) self.lines.push_back(line);
        }
        verdict v = judge_run(opts, self, runs[i], dir + "/" + names[i] + "/pictures");
        // An empty run agrees with its own empty table, so having no frames has to be refused
        // separately.
        if (v.pass && runs[i].frames.empty()) v = verdict{false, "presented no frame", 0, -1, 0, "", "", ""};
        if (!v.pass) {
            error = "the solution fails its own run on " + names[i] + ": " + v.reason;
            return solution_fails;
        }
    }
    // Measured once the replays are over, so that they do not compete with it for a core.
    const verdict waits = judge_waiting(waiting_share(solution, binary, dir + "/waiting"));
    if (!waits.pass) {
        error = "the solution fails its own run: " + waits.reason;
        return solution_fails;
    }
    if (!write_reference(folder, ref, runs, error)) return cannot_write;
    for (const auto& r : runs) remove_frames(r);
    return graded;
}

// Three pools in turn: builds, runs, waiting checks, each using what the one before it left in
// `results`. Index i is the same student in students, results and binaries. Names must be unique,
// as each names a work folder that is wiped at the start.
std::vector<student_result> grade_all(const toolchain& t, const reference& ref, std::vector<program> students,
                                      const std::string& work, int jobs, timings& took) {
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::time_point since) {
        return std::chrono::duration<double>(clock::now() - since).count();
    };
    auto step = clock::now();
    // Sorted before any index is handed out; sorting later would part the students from their
    // results.
    std::sort(students.begin(), students.end(), [](const program& a, const program& b) { return a.name < b.name; });
    const int n = static_cast<int>(students.size());
    const int scripts = static_cast<int>(ref.scripts.size());
    std::vector<student_result> results(students.size());
    std::vector<std::string> binaries(students.size());
    in_parallel(n, jobs, [&](int i) {
        const std::string dir = work + "/students/" + students[i].name;
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        results[i].name = students[i].name;
        binaries[i] = fs::absolute(dir + "/program").string();
        results[i].built = judge_build(build(t, students[i], binaries[i], build_limit_s));
        // Sized here so that the next pool can write runs[j] from several workers without the
        // vector moving. A failed build leaves it empty.
        if (results[i].built.pass) results[i].runs.resize(ref.scripts.size());
    });
    took.builds = seconds(step);
    step = clock::now();
    in_parallel(n * scripts, jobs, [&](int k) {
        // One flat index covers every student and script pair: with 3 scripts, k = 7 is student 2,
        // script 1. With no scripts the pool has no tasks, so nothing divides by zero.
        const int i = k / scripts, j = k % scripts;
        if (!results[i].built.pass) return;
        const script_ref& s = ref.scripts[j];
        const std::string dir = work + "/students/" + students[i].name + "/" + s.name;
        const replayed r = run_replayed(t, binaries[i], files_of(students[i]), fs::absolute(s.path).string(),
                                        any_marked(s.frames) ? "marked" : "all", ref.opts.timeout_s, dir);
        // A failed run keeps its frames and work folder; a passed one gives the disk space back at
        // once.
        results[i].runs[j] = judge_run(ref.opts, s, r, dir + "/pictures");
        if (results[i].runs[j].pass) remove_frames(r);
    });
    took.runs = seconds(step);
    step = clock::now();
    std::vector<int> waiting;
    for (int i = 0; i < n; ++i) {
        const student_result& r = results[i];
        // Takes the first failure in script order, whichever run finished first. `r` refers to
        // results[i], so setting failed_script also ends this loop.
        for (int j = 0; j < static_cast<int>(r.runs.size()) && r.failed_script.empty(); ++j)
            if (!r.runs[j].pass) results[i].failed_script = ref.scripts[j].name;
        // Only a student who built and passed every script is measured; for the others
        // waiting_checked is not set here.
        if (r.built.pass && r.failed_script.empty()) waiting.push_back(i);
    }
    // With 8 jobs on 4 cores this uses 4 workers. `waiting` holds student indexes, so k has to be
    // mapped back to i.
    in_parallel(static_cast<int>(waiting.size()), std::min(jobs, cores()), [&](int k) {
        const int i = waiting[k];
        const std::string dir = work + "/students/" + students[i].name + "/waiting";
        std::error_code ec;
        fs::create_directories(dir, ec);
        results[i].waiting = judge_waiting(waiting_share(students[i], binaries[i], dir));
        results[i].waiting_checked = true;
    });
    took.waiting = seconds(step);
    return results;
}

}  // namespace grade
