// grading.hpp - the two steps every use of the kit takes: the solution made
// into a reference, and submissions graded against one (the teacher's class
// and a student's own check go the same way).
#ifndef SKORN_GRADE_GRADING_HPP
#define SKORN_GRADE_GRADING_HPP

#include "build.hpp"
#include "reference.hpp"
#include "report.hpp"
#include "toolchain.hpp"

#include <string>
#include <vector>

namespace grade {

// Statuses of the kit itself.
enum status : int {
    graded = 0,
    bad_options = 64,
    bad_script = 65,
    cannot_read = 66,
    solution_does_not_build = 67,
    solution_fails = 68,
    incomplete = 70,
    cannot_write = 73,
};

// Checks each script with replay's own check; bad_script with its message.
int check_scripts(const toolchain& t, const std::vector<std::string>& scripts, const std::string& work,
                  std::string& error);

// Builds and runs the solution in `work` and writes the reference into
// `folder`; `graded` or the reason it could not, in `error`.
int make_reference(const toolchain& t, const program& solution, const std::vector<std::string>& scripts,
                   const settings& opts, const std::string& work, const std::string& folder, int jobs,
                   reference& ref, std::string& error);

// The real time each step of a grading took, in seconds.
struct timings {
    double builds = 0, runs = 0, waiting = 0;
};

// Every submission, sorted by name, graded against `ref` in `work`.
std::vector<student_result> grade_all(const toolchain& t, const reference& ref, std::vector<program> students,
                                      const std::string& work, int jobs, timings& took);

// The submissions in a folder: each .cpp file and each folder, by name.
std::vector<program> submissions(const std::string& folder);

// One program, a file or a folder, named after it.
program submission(const std::string& path);

}  // namespace grade

#endif
