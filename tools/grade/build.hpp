// build.hpp - a program (one .cpp file, or a folder of sources and the files
// they read) built against the library, with one compiler run.
#ifndef SKORN_GRADE_BUILD_HPP
#define SKORN_GRADE_BUILD_HPP

#include "toolchain.hpp"

#include <string>

namespace grade {

struct program {
    std::string name;     // the student's name (the file's without .cpp)
    std::string source;   // the .cpp file or the folder
    bool folder = false;
};

struct built {
    bool ok = false;
    std::string first_error;  // the compiler's first error line
    std::string log;          // where the whole of its output is
};

// Builds `p` into `binary`, writing the compiler's output beside it.
built build(const toolchain& t, const program& p, const std::string& binary, double limit_s);

// The compiler's first line that says "error" (else its first line), with
// the folder's path taken out of it.
std::string first_error(const std::string& output, const std::string& folder);

}  // namespace grade

#endif
