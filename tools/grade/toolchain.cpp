// toolchain.cpp - the kit beside its replay launcher. In the build tree the
// paths were written in at configure time (grade_config.hpp); installed, the
// launcher is skorn-replay beside this program and the library's flags come
// from its pkg-config file, found relative to this program.
#include "toolchain.hpp"

#include "grade_config.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace grade {
namespace {

std::string here() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string s(buf, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/'));
}

bool executable(const std::string& p) { return access(p.c_str(), X_OK) == 0; }

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool capture(const std::string& cmd, std::string& out) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    return pclose(p) == 0;
}

}  // namespace

bool find_toolchain(toolchain& t, std::string& error) {
    const std::string dir = here();
    const char* cxx = std::getenv("CXX");
    t.compiler = cxx && *cxx ? cxx : "c++";
    std::string pkg;
    if (executable(dir + "/skorn-replay")) {
        t.replay = dir + "/skorn-replay";
        const std::string pc = dir + "/" + SKORN_GRADE_BIN_TO_PKGCONFIG;
        const char* old = std::getenv("PKG_CONFIG_PATH");
        pkg = "PKG_CONFIG_PATH='" + pc + "'" + (old && *old ? std::string(":") + old : "") +
              " pkg-config --cflags --libs skorn 2>&1";
    } else {
        t.replay = SKORN_GRADE_REPLAY;
        for (const char* inc : {SKORN_GRADE_INCLUDE, SKORN_GRADE_INCLUDE "/skorn"})
            t.cflags.push_back(std::string("-isystem") + inc);
        t.libs.push_back(SKORN_GRADE_LIBRARY);
        if (*SKORN_GRADE_SANITIZE) {
            t.cflags.push_back(SKORN_GRADE_SANITIZE);
            t.libs.push_back(SKORN_GRADE_SANITIZE);
            // A crash ends the program by its signal, as without sanitizers,
            // so that it gets the same verdict.
            const char* was = std::getenv("ASAN_OPTIONS");
            t.run_env.push_back(std::string("ASAN_OPTIONS=") + (was && *was ? std::string(was) + ":" : "") +
                                "handle_segv=0");
        }
        pkg = "pkg-config --libs sdl 2>&1";
    }
    for (const std::string& d : {dir, dir + "/" + SKORN_GRADE_BIN_TO_HELPERS})
        if (t.files_preload.empty() && access((d + "/libgrade-files.so").c_str(), R_OK) == 0)
            t.files_preload = d + "/libgrade-files.so";
    if (!executable(t.replay)) {
        error = "the replay tool is not found at " + t.replay;
        return false;
    }
    std::string flags;
    if (!capture(pkg, flags)) {
        error = "pkg-config cannot tell how to build with the library: " + flags;
        return false;
    }
    for (const auto& w : words(flags)) {
        if (w.compare(0, 2, "-I") == 0 || w.compare(0, 2, "-D") == 0 || w == "-isystem" ||
            (!t.cflags.empty() && t.cflags.back() == "-isystem"))
            t.cflags.push_back(w);
        else
            t.libs.push_back(w);
    }
    t.libs.push_back("-ldl");
    t.libs.push_back("-pthread");
    return true;
}

}  // namespace grade
