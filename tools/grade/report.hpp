// report.hpp - the grading's results as the table (grades.tsv, and printed),
// JUnit XML for CI, and report.html with each failing student's pictures.
#ifndef SKORN_GRADE_REPORT_HPP
#define SKORN_GRADE_REPORT_HPP

#include "judge.hpp"

#include <string>
#include <vector>

namespace grade {

struct student_result {
    std::string name;
    verdict built;                       // the build
    std::vector<verdict> runs;           // one a script, when it built
    bool waiting_checked = false;
    verdict waiting;
    verdict overall() const;             // the first failure, in the order above
    std::string failed_script;           // the script of the first failing run
};

// In `folder`: grades.tsv, junit.xml and report.html. False when one cannot
// be written.
bool write_reports(const std::string& folder, const std::vector<std::string>& scripts,
                   const std::vector<student_result>& results);

// The table as a terminal shows it.
std::string table(const std::vector<student_result>& results);

}  // namespace grade

#endif
