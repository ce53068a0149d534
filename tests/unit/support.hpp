// Shared by the tests: read a canvas's whole picture back and compare it with
// an expected one, pixel for pixel. On a mismatch the actual picture is saved
// as a BMP beside the test binary, under test-failures/.
//
// The same tests run on two backends: SDL's (pixels read back through SDL
// itself) and, built with SKORN_TEST_MEMORY, the memory backend with no SDL
// at all (pixels read from the canvas's own record of them).
#ifndef SKORN_TEST_SUPPORT_HPP
#define SKORN_TEST_SUPPORT_HPP

#ifndef SKORN_TEST_MEMORY
#include <SDL.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "picture.hpp"

namespace skorn_test {

using skorn::canvas;

// Reaches the protected parts of any canvas, for reading back what it holds.
// On the desktop the library's surface handle is the SDL surface itself.
struct probe : canvas {
    static const skorn::detail::surface_ref& record(const canvas& c) { return *(c.*(&probe::buf)); }
#ifndef SKORN_TEST_MEMORY
    static SDL_Surface* surface(const canvas& c) { return reinterpret_cast<SDL_Surface*>(record(c).native); }
    static void attach_to(canvas& c, SDL_Surface* s, bool owned) {
        void (canvas::*attach_fn)(skorn::detail::native_surface*, bool) = &probe::attach;
        (c.*attach_fn)(reinterpret_cast<skorn::detail::native_surface*>(s), owned);
    }
#endif
    static int colour(const canvas& c) { return c.*(&probe::draw_clr); }
    static bool switch_on(const canvas& c) { return c.*(&probe::transp); }
};

// Stores a word as it is, top byte and all, where the library's drawing never
// would: through the pixels the canvas holds open.
inline void put_word(canvas& c, int x, int y, std::uint32_t word) {
    const skorn::detail::surface_ref& r = probe::record(c);
    r.first[y * r.stride + x] = word;
}

#ifdef SKORN_TEST_MEMORY
inline picture read(const canvas& c) {
    const skorn::detail::surface_ref& r = probe::record(c);
    if (!r.native) return {};
    picture p(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) p.at(x, y) = r.first[y * r.stride + x];
    return p;
}

// A 24-bit BMP, bottom row first, written by hand: no SDL to do it.
inline void save_bmp(const picture& p, const std::string& file) {
    const std::size_t row = (static_cast<std::size_t>(p.w) * 3 + 3) / 4 * 4, size = 54 + row * p.h;
    std::vector<unsigned char> d(size);
    auto le = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) d[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    d[0] = 'B', d[1] = 'M';
    le(2, static_cast<std::uint32_t>(size), 4), le(10, 54, 4), le(14, 40, 4), le(18, p.w, 4), le(22, p.h, 4);
    le(26, 1, 2), le(28, 24, 2);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) le(54 + row * (p.h - 1 - y) + 3 * x, p.at(x, y), 3);
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(d.data(), 1, d.size(), f);
        std::fclose(f);
    }
}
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

inline void save_bmp(const picture& p, const std::string& file) {
    SDL_Surface* s = SDL_CreateRGBSurface(0, p.w, p.h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (!s) return;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x] = p.at(x, y);
    SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
}
#endif

inline void save_failure(const picture& p, const std::string& name) {
    if (p.w == 0) return;
    std::string safe;
    for (char ch : name) safe += (isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    std::string dir = "test-failures";
    if (system(("mkdir -p " + dir).c_str()) == 0) save_bmp(p, dir + "/" + safe + ".bmp");
}

inline std::string hex(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%08X", v);
    return s;
}

// Compares the whole surface, so that a write one pixel past a row's end,
// which lands at the start of the next row, is caught too.
inline ::testing::AssertionResult same_picture(const picture& actual, const picture& want) {
    if (actual == want) return ::testing::AssertionSuccess();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
    save_failure(actual, name);
    auto r = ::testing::AssertionFailure();
    if (actual.w != want.w || actual.h != want.h)
        return r << "size " << actual.w << "x" << actual.h << ", expected " << want.w << "x" << want.h;
    int shown = 0, differ = 0;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            if (actual.at(x, y) != want.at(x, y)) {
                ++differ;
                if (shown++ < 8) r << "\n  (" << x << "," << y << ") is " << hex(actual.at(x, y)) << ", expected "
                                   << hex(want.at(x, y));
            }
    return r << "\n  " << differ << " pixels differ; actual saved under test-failures/" << name << ".bmp";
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
    return ::testing::TempDir() + "skorn_" + std::to_string(getpid()) + "_" + leaf;
}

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

}  // namespace skorn_test

#endif
