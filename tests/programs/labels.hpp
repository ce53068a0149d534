// Shared by the tests of the demo programs: run a real program through the
// replay tool from a script, read back the frames it presented, and tell
// whether a frame carries a given label line.
#ifndef DEMO_SCRIPTED_RUN_HPP
#define DEMO_SCRIPTED_RUN_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "graphics.hpp"
#include "bmp_file.hpp"

namespace demo_test {

// Frames are read with the BMP reader of the other programs' tests.
using demos_test::load_bmp;
using demos_test::picture;

// The lines of a script written with ";" between them, as the models play them.
inline std::vector<std::string> script_lines(const std::string& script) {
    std::vector<std::string> out;
    std::istringstream in(script);
    std::string l;
    while (std::getline(in, l, ';')) out.push_back(l);
    return out;
}

struct run_result {
    int status = -1;              // the replay tool's exit status: the program's own
    std::vector<picture> frames;  // every presented frame, in order
    std::string log;              // the replay log
};

// Runs `program` with the script (";" or newlines between lines), saving every
// frame under the binary folder, in a folder named after the current test.
// `fixed_rand`, when not empty, is the list that rand() answers from.
inline run_result run(const std::string& program, const std::string& script,
                      const std::string& fixed_rand = "") {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "." + t->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string dir = std::string(DEMO_TEST_WORK) + "/" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    {
        std::ofstream f(dir + "/script");
        for (char c : script) f << (c == ';' ? '\n' : c);
        f << '\n';
    }
    std::string cmd;
    if (!fixed_rand.empty()) {
        // The preload reaches the launcher's helpers too; in a sanitizer
        // build they would refuse to start with a library ahead of ASan's.
        const char* asan = std::getenv("ASAN_OPTIONS");
        cmd += "FIXED_RAND='" + fixed_rand + "' LD_PRELOAD='" + DEMO_FIXED_RAND + "' ASAN_OPTIONS='" +
               (asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0' ";
    }
    cmd += std::string("'") + DEMO_REPLAY + "' --frames all --timeout 120 --out '" + dir + "/frames' --log '" +
           dir + "/log' '" + dir + "/script' -- '" + program + "' > '" + dir + "/output' 2>&1";
    run_result r;
    int st = std::system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream lf(dir + "/log");
    std::stringstream ls;
    ls << lf.rdbuf();
    r.log = ls.str();
    for (int i = 1;; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "/frame-%06d.bmp", i);
        std::ifstream probe(dir + "/frames" + file);
        if (!probe) break;
        r.frames.push_back(load_bmp(dir + "/frames" + file));
    }
    return r;
}

// The pixels that a label line covers: the library's own text drawn in white
// on a black off-screen canvas of the window's size, from the pen (x, y), as
// the programs draw it: `first`, then `second` where the first left the pen.
// The font's coverages are all or nothing, so these are exactly the pure
// white pixels that the line puts on a frame.
inline const std::vector<bool>& label_mask(int w, int h, int x, int y, const std::string& first,
                                           const std::string& second) {
    static std::map<std::string, std::vector<bool>> cache;
    std::string key = std::to_string(w) + "x" + std::to_string(h) + ":" + first + "|" + second;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    skorn::canvas c(w, h);
    c << skorn::color(255, 255, 255) << skorn::move_to(x, y) << skorn::text(first) << skorn::text(second);
    // Named for this process: tests of one checker may run side by side.
    const std::string file = std::string(DEMO_TEST_WORK) + "/label-" + std::to_string(getpid()) + ".bmp";
    c.save(file);
    picture p = load_bmp(file);
    std::remove(file.c_str());
    std::vector<bool> mask(p.px.size());
    for (std::size_t i = 0; i < p.px.size(); ++i) mask[i] = p.px[i] == 0xFFFFFF;
    return cache.emplace(key, std::move(mask)).first->second;
}

// Neither program ever draws pure white except in its label (grey levels and
// colour components stop at 254), so a frame shows a label line exactly when
// its pure white pixels are those of the line.
inline bool shows_label(const picture& f, const std::vector<bool>& mask) {
    if (mask.size() != f.px.size()) return false;
    for (std::size_t i = 0; i < f.px.size(); ++i)
        if ((f.px[i] == 0xFFFFFF) != mask[i]) return false;
    return true;
}

// Pixel-for-pixel comparison with an expected picture; on a mismatch, says how
// many pixels differ and where the first few are.
inline ::testing::AssertionResult same_picture(const picture& actual, const picture& expected) {
    if (actual.w != expected.w || actual.h != expected.h)
        return ::testing::AssertionFailure() << "size " << actual.w << "x" << actual.h << ", expected "
                                             << expected.w << "x" << expected.h;
    int bad = 0;
    std::ostringstream where;
    for (int y = 0; y < actual.h; ++y)
        for (int x = 0; x < actual.w; ++x)
            if (actual.at(x, y) != expected.at(x, y)) {
                if (++bad <= 5)
                    where << " (" << x << "," << y << "): " << std::hex << actual.at(x, y) << " not "
                          << expected.at(x, y) << std::dec << ";";
            }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ:" << where.str();
}

// The positions of the pixels of one colour, outside the label's pixels.
inline std::vector<std::pair<int, int>> pixels_of(const picture& f, std::uint32_t colour) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (f.at(x, y) == colour) found.emplace_back(x, y);
    return found;
}

}  // namespace demo_test

// Before the library's static objects start SDL: no display is needed.
__attribute__((constructor(101))) static void demo_test_headless() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

#endif
