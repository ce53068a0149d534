// skorn-grade: grades a class's programs against a solution, frame for
// frame, under replay; makes a reference pack for students; checks one
// submission against a pack. See README.md beside this file.
#include "grading.hpp"
#include "options.hpp"
#include "process.hpp"
#include "toolchain.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace grade;

namespace {

// Runs one of three jobs picked by the options: check one submission against a finished pack,
// write such a pack, or grade a folder of students. Each starts with parse and find_toolchain. A
// check reads its reference from the pack, while the other two check the scripts and make the
// reference from the solution; after that a pack is finished, and grading goes on to grade_all and
// report. A step that fails ends main at once with a message and its own exit status.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "skorn-grade: %s\n", message.c_str());
    return status;
}

// Deletes whatever stood at the path, so that files of an earlier run cannot mix with the new
// ones. create_directories returns false for a folder that already exists, so a true result also
// shows that the old one went.
bool fresh_folder(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return fs::create_directories(path, ec) && !ec;
}

// A temporary folder for the work of --pack, which leaves nothing else.
std::string temporary_folder() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp then writes the chosen name over the X's in place,
    // which is why it gets the string's own buffer.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/skorn-grade.XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : "";
}

// Prints the table only once the report files are written. The returned status tells whether
// reporting worked and says nothing about the verdicts.
int report(const std::string& out, const reference& ref, const std::vector<student_result>& results) {
    std::vector<std::string> names;
    for (const auto& s : ref.scripts) names.push_back(s.name);
    if (!write_reports(out, names, results)) return fail(cannot_write, "cannot write the reports in " + out);
    std::fputs(table(results).c_str(), stdout);
    return graded;
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    std::string error;
    if (!parse(argc, argv, o, error)) return fail(bad_options, error + " (see skorn-grade --help)");
    // Answered before the toolchain is looked for, so --help works with an incomplete kit too.
    if (o.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    const int jobs = o.jobs > 0 ? o.jobs : cores();
    toolchain t;
    if (!find_toolchain(t, error)) return fail(incomplete, error);

    if (!o.check.empty()) {
        reference ref;
        if (!read_reference(o.check, ref, error)) return fail(cannot_read, error);
        std::error_code ec;
        if (!fs::exists(o.target, ec)) return fail(cannot_read, "no submission " + o.target);
        // False without an error means that the folder was already there, which is fine; only
        // false together with ec is a failure.
        if (!fs::create_directories(o.out, ec) && ec) return fail(cannot_write, "cannot make the folder " + o.out);
        timings took;
        const auto results = grade_all(t, ref, {submission(o.target)}, o.out, jobs, took);
        const int status = report(o.out, ref, results);
        if (status != graded) return status;
        const verdict v = results[0].overall();
        // The judges set this path only for a differing frame, so a failed build or a busy wait
        // has no pictures to point to.
        if (!v.diff_png.empty())
            std::fprintf(stderr, "skorn-grade: the frame that differs, as expected, yours and their difference: %s, %s, %s (and %s/report.html)\n",
                         v.expected_png.c_str(), v.actual_png.c_str(), v.diff_png.c_str(), o.out.c_str());
        // Only in a check does the verdict decide the exit status.
        return v.pass ? 0 : 1;
    }

    std::error_code ec;
    if (!fs::exists(o.solution, ec)) return fail(cannot_read, "no solution " + o.solution);
    std::vector<program> students;
    if (o.pack.empty()) {
        if (!fs::is_directory(o.target, ec)) return fail(cannot_read, "no students' folder " + o.target);
        students = submissions(o.target);
        if (students.empty())
            return fail(cannot_read, "no students in " + o.target + " (a .cpp file or a folder for each)");
    }
    // Grading works inside the output folder, so each run's files stay there.
    const std::string work = o.pack.empty() ? o.out : temporary_folder();
    if (work.empty() || (!fs::create_directories(work, ec) && ec))
        return fail(cannot_write, "cannot make the folder " + (work.empty() ? std::string("in /tmp") : work));
    int status = check_scripts(t, o.scripts, work, error);
    if (status != graded) return fail(status, error);

    reference ref;
    // The pack is the reference folder itself, and read_reference opens it later for --check.
    const std::string ref_folder = o.pack.empty() ? o.out + "/reference" : o.pack;
    if (!fresh_folder(ref_folder)) return fail(cannot_write, "cannot make the folder " + ref_folder);
    status = make_reference(t, submission(o.solution), o.scripts, o.opts, work, ref_folder, jobs, ref, error);
    // Comes before the status test, whose return would leave the temporary folder behind when
    // make_reference fails.
    if (!o.pack.empty()) fs::remove_all(work, ec);
    if (status != graded) return fail(status, error);
    if (!o.pack.empty()) {
        std::fprintf(stderr, "skorn-grade: the pack is in %s; a student checks a program with\n"
                             "  skorn-grade --check %s mine.cpp\n", o.pack.c_str(), o.pack.c_str());
        return graded;
    }
    timings took;
    const auto results = grade_all(t, ref, students, work, jobs, took);
    status = report(o.out, ref, results);
    // Goes to standard error, so that standard output holds the table alone.
    std::fprintf(stderr, "skorn-grade: %zu students in %.1f s (builds %.1f s, runs %.1f s, waiting %.1f s, %d at a time)\n",
                 results.size(), took.builds + took.runs + took.waiting, took.builds, took.runs, took.waiting, jobs);
    return status;
}
