// options.cpp - the command line: --name VALUE or --name=VALUE.
#include "options.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace grade {

// Turns the argument list into options and checks that they fit together. parse walks the
// arguments once, takes each value from behind an equals sign or from the next argument, and
// passes numbers through the range check in number. Plain words are collected and judged after the
// walk, together with the chosen mode, so options and words may come in any order. A failure
// returns false with a message in error; printing it, or this text, is left to main. The defaults
// named here are written by hand and must follow those in options and settings.
const char* const usage =
    "usage: skorn-grade --solution SOLUTION --script SCRIPT [--script SCRIPT ...] [options] STUDENTS\n"
    "       skorn-grade --pack PACK --solution SOLUTION --script SCRIPT [...] [options]\n"
    "       skorn-grade --check PACK [--out DIR] SUBMISSION\n"
    "\n"
    "Builds the solution and every submission in STUDENTS (one .cpp file or one\n"
    "folder a student, named as the student), runs each under replay for every\n"
    "script and compares every frame with the solution's; then checks that each\n"
    "waits for events without keeping a processor busy.\n"
    "\n"
    "options:\n"
    "  --out DIR               grades.tsv, junit.xml, report.html and each run's files\n"
    "                          (default: grading)\n"
    "  --tolerance-pixels N    a frame may differ in N pixels (default 0)\n"
    "  --tolerance-color C     a channel C apart counts as equal (default 0)\n"
    "  --allow-output          printing on standard output is no failure\n"
    "  --timeout SEC           stop a run that has not ended after SEC s of real time\n"
    "                          (default 20; one that goes on after the script's end is\n"
    "                          stopped 5 s after it)\n"
    "  --jobs N                runs side by side (default: one a core)\n"
    "  --pack PACK             write a reference pack for students (the scripts and the\n"
    "                          solution's frames, no source) instead of grading\n"
    "  --check PACK            grade SUBMISSION against a pack, as the teacher will\n"
    "  -h, --help              this text\n"
    "\n"
    "exit status: 0 the grading ran, whatever the verdicts (--check: 0 PASS, 1 FAIL);\n"
    "64 bad options; 65 a bad script; 66 no students, or a solution, submission or\n"
    "pack that cannot be read; 67 the solution does not build; 68 the solution fails\n"
    "its own run; 70 the kit is incomplete; 73 the output cannot be written.\n";

namespace {

bool number(const std::string& name, const std::string& text, long most, long& out, std::string& error) {
    // strtol sets errno for a number too large for a long but never clears it, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // "12x" leaves end at the x. An empty text needs its own test, since strtol gives 0 for it
    // with end at the closing zero. On failure out keeps its old value.
    if (text.empty() || *end || errno || v < 0 || v > most) {
        error = "bad " + name + " \"" + text + "\" (a whole number from 0 to " + std::to_string(most) + ")";
        return false;
    }
    out = v;
    return true;
}

}  // namespace

// An option given twice keeps its last value, while --script adds to the list. When this returns
// false, o may already be partly filled.
bool parse(int argc, char** argv, options& o, std::string& error) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], value;
        bool has_value = false;
        const std::size_t eq = a.find('=');
        // Only long options are split, so a file named a=b stays whole. The cut is at the first
        // equals sign: --out=a=b gives the name --out and the value a=b.
        if (a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            // Kept apart from value, since --out= gives an empty value and must not take the next
            // argument instead.
            has_value = true;
        }
        // Captures by reference because it moves i past the argument it takes; the loop would
        // otherwise read that value again as an option or a plain word. The next argument is taken
        // whatever it looks like, so "--out --jobs" names a folder --jobs.
        auto take = [&](std::string& into) {
            if (!has_value) {
                if (i + 1 >= argc) {
                    error = a + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            into = value;
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "-h" || a == "--help") o.help = true;
        else if (a == "--solution") { if (!take(o.solution)) return false; }
        else if (a == "--script") { if (!take(v)) return false; o.scripts.push_back(v); }
        else if (a == "--out") { if (!take(o.out)) return false; }
        else if (a == "--pack") { if (!take(o.pack)) return false; }
        else if (a == "--check") { if (!take(o.check)) return false; }
        else if (a == "--allow-output" && !has_value) o.opts.allow_output = true;
        else if (a == "--tolerance-pixels") {
            // The short circuit matters: after a missing value, number would run on an empty v and
            // replace the message that take left.
            if (!take(v) || !number(a, v, 1L << 30, n, error)) return false;
            o.opts.tolerance_pixels = n;
        } else if (a == "--tolerance-color") {
            if (!take(v) || !number(a, v, 255, n, error)) return false;
            o.opts.tolerance_color = static_cast<int>(n);
        } else if (a == "--timeout") {
            if (!take(v) || !number(a, v, 3600, n, error)) return false;
            // number lets 0 through, and run treats a limit_s of 0 as no limit at all, so 0 is
            // turned down here.
            if (n < 1) {
                error = "--timeout takes 1 s or more";
                return false;
            }
            o.opts.timeout_s = static_cast<int>(n);
        } else if (a == "--jobs") {
            if (!take(v) || !number(a, v, 1024, n, error)) return false;
            o.jobs = static_cast<int>(n);
        } else if (a.size() > 1 && a[0] == '-') {
            // --allow-output with a value also ends here, as it takes none. A lone "-" is too
            // short for the test above and counts as a plain word.
            error = "unknown option " + a;
            return false;
        } else {
            rest.push_back(a);
        }
    }
    // Help wins over missing or clashing options, but not over a bad one before or after it, for
    // which the loop has already returned.
    if (o.help) return true;
    if (!o.check.empty()) {
        if (rest.size() != 1 || !o.solution.empty() || !o.scripts.empty() || !o.pack.empty()) {
            error = "--check takes a pack and one submission, and no --solution, --script or --pack";
            return false;
        }
        o.target = rest[0];
        return true;
    }
    if (o.solution.empty()) {
        error = "no --solution given";
        return false;
    }
    if (o.scripts.empty()) {
        error = "no --script given";
        return false;
    }
    // Stands after the tests for a solution and scripts, which a pack needs as much as grading
    // does. target stays empty in this mode.
    if (!o.pack.empty()) {
        if (!rest.empty()) {
            error = "--pack takes no students' folder";
            return false;
        }
        return true;
    }
    if (rest.size() != 1) {
        error = rest.empty() ? "no students' folder given" : "one students' folder only";
        return false;
    }
    o.target = rest[0];
    return true;
}

}  // namespace grade
