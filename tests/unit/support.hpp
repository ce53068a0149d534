// Shared by the tests: read a canvas's whole picture back and compare it with
// an expected one, pixel for pixel. On a mismatch the actual and expected
// pictures and their difference are saved as BMPs beside the test binary,
// under test-failures/.
//
// The same tests run on two backends: SDL's (pixels read back through SDL
// itself) and, built with SKORN_TEST_MEMORY, the memory backend with no SDL
// at all (pixels read from the canvas's own record of them).
#ifndef SKORN_TEST_SUPPORT_HPP
#define SKORN_TEST_SUPPORT_HPP

#ifndef SKORN_TEST_MEMORY
#include <SDL.h>
#endif
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <process.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "picture.hpp"
#include "picture_report.hpp"
#include "probe.hpp"

namespace skorn_test {

using skorn::canvas;

// The protected parts of any canvas (probe.hpp). On the desktop the
// library's surface handle is the SDL surface itself.
#ifdef SKORN_TEST_MEMORY
using probe = canvas_probe;
#else
struct probe : canvas_probe {
    static SDL_Surface* surface(const canvas& c) { return reinterpret_cast<SDL_Surface*>(record_of(c).native); }
    using canvas_probe::attach_to;
    static void attach_to(canvas& c, SDL_Surface* s, bool owned) {
        canvas_probe::attach_to(c, reinterpret_cast<skorn::detail::native_surface*>(s), owned);
    }
};
#endif

// Stores a word as it is, top byte and all, where the library's drawing never
// would: through the pixels the canvas holds open.
inline void put_word(canvas& c, int x, int y, std::uint32_t word) {
    const skorn::detail::surface_ref& r = probe::record_of(c);
    r.first[y * r.stride + x] = word;
}

#ifdef SKORN_TEST_MEMORY
inline picture read(const canvas& c) { return probe::read(c); }
#else
inline picture read(SDL_Surface* s) {
    if (!s) return {};
    picture p(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) p.at(x, y) = row[x];
    }
    SDL_UnlockSurface(s);
    return p;
}

inline picture read(const canvas& c) { return read(probe::surface(c)); }

#endif

// Compares the whole surface, so that a write one pixel past a row's end,
// which lands at the start of the next row, is caught too.
inline ::testing::AssertionResult same_picture(const picture& actual, const picture& want) {
    if (actual == want) return ::testing::AssertionSuccess();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
    const std::string saved = save_mismatch("test-failures", name, actual, want);
    return ::testing::AssertionFailure() << describe_mismatch(actual, want)
                                         << (saved.empty() ? "; no pictures saved" : "; pictures saved as " + saved);
}

inline ::testing::AssertionResult same_picture(const canvas& c, const picture& want) {
    return same_picture(read(c), want);
}

// Opens the window for a test and hides SDL's cursor, which the dummy video
// driver would otherwise paint into the window's pixels.
inline void open_window(int w, int h) {
    ASSERT_TRUE(skorn::gout.open(w, h, false));
#ifndef SKORN_TEST_MEMORY
    SDL_ShowCursor(SDL_DISABLE);
#endif
}

// A file name in the test's temporary folder, of this process alone: CTest
// runs the tests of one binary side by side.
inline std::string temp_name(const std::string& leaf) {
#if defined(_WIN32)
    return ::testing::TempDir() + "skorn_" + std::to_string(_getpid()) + "_" + leaf;
#else
    return ::testing::TempDir() + "skorn_" + std::to_string(getpid()) + "_" + leaf;
#endif
}

#if !defined(_WIN32)  // fork and exec: the tests that use them stay out of the Windows build

// Runs f in a child process (which a hang ends after 10 s): its exit status,
// or 128 + the signal that ended it.
inline int in_child(const std::function<int()>& f) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGALRM, SIG_DFL);  // SDL ignores it
        alarm(10);
        _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// For a test that ends what a process has only once (gin, once closed, stays
// closed): true when this process was started for this test alone, and the
// test goes on. Otherwise the test runs in a new process of this binary
// started for it (so in any order, and as often as asked), its result is
// checked here, and false says the caller is done.
inline bool alone_in_process() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const std::string mark = "SKORN_TEST_ALONE=" + name;
    const char* alone = std::getenv("SKORN_TEST_ALONE");
    if (alone && name == alone) return true;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SKORN_TEST_ALONE=", 0) != 0) env.emplace_back(*e);
    env.push_back(mark);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=" + name, once = "--gtest_repeat=1",
                brief = "--gtest_brief=1";  // its failures alone
    char* argv[] = {&self[0], &filter[0], &once[0], &brief[0], nullptr};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << name << " in a process of its own: "
        << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status)));
    return false;
}
#endif

}  // namespace skorn_test

#endif
