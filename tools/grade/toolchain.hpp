// toolchain.hpp - where the kit's parts are: the replay launcher, and the
// compiler's flags for a program on the library, from the build tree the
// kit was built in or from the prefix it was installed into.
#ifndef SKORN_GRADE_TOOLCHAIN_HPP
#define SKORN_GRADE_TOOLCHAIN_HPP

#include <string>
#include <vector>

namespace grade {

struct toolchain {
    std::string replay;                  // the launcher
    std::string files_preload;           // libgrade-files.so, or "" when missing
    std::string compiler;                // c++ (or $CXX)
    std::vector<std::string> cflags;     // before the sources
    std::vector<std::string> libs;       // after them
    std::vector<std::string> run_env;    // NAME=VALUE for the programs' runs
};

// False, with a message saying what is missing, when a part is not found.
bool find_toolchain(toolchain& t, std::string& error);

}  // namespace grade

#endif
