// options.hpp - skorn-grade's command line.
#ifndef SKORN_GRADE_OPTIONS_HPP
#define SKORN_GRADE_OPTIONS_HPP

#include "reference.hpp"

#include <string>
#include <vector>

namespace grade {

struct options {
    std::string solution;
    std::vector<std::string> scripts;
    std::string out = "grading";
    std::string pack;          // --pack: make a reference pack there
    std::string check;         // --check: the pack a submission is checked against
    std::string target;        // the students' folder, or the submission checked
    settings opts;
    int jobs = 0;              // 0: one a core
    bool help = false;
};

// False with a message when the line is wrong.
bool parse(int argc, char** argv, options& o, std::string& error);

extern const char* const usage;

}  // namespace grade

#endif
