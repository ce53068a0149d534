#!/usr/bin/env python3
"""skorn-grade's verdicts: a class of tiny submissions, one for each way a
program goes wrong, graded against a tiny solution; the kit's own statuses;
a student's check against a pack giving the teacher's verdict.

    grade_test.py SKORN_GRADE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

GRADE = None

# The solution: a 200 x 100 window, a 20 ms timer, a bar that grows a tick.
SOLUTION = r'''
#include "graphics.hpp"
using namespace skorn;
int main() {
    gout.open(200, 100);
    gin.timer(20);
    int n = 0;
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type != ev_timer) continue;
        ++n;
        gout << color(0, 0, 0) << move_to(0, 0) << box(199, 99)
             << color(0, 200, 0) << move_to(10, 40) << box(n * 10, 9) << refresh;
    }
}
'''

SCRIPT = "wait 60\nkey escape\n"


def variant(old, new, before="", after=""):
    """The solution with `old` replaced by `new`."""
    assert old in SOLUTION
    return before + SOLUTION.replace(old, new) + after


# name: (source, the line of grades.tsv after the name). Sources are files
# (NAME.cpp) unless they are a dict of a folder's files.
CASES = {
    "right": (SOLUTION.replace("++n;", "n = n + 1;"), "PASS\t-\t-\t-\t-\t-"),
    "crash": (variant("++n;", "++n; if (n == 2) *(volatile int*)nullptr = 1;"),
              "FAIL\tcrashed: killed by signal 11 (SIGSEGV: Segmentation fault), after frame 1 (at 20 ms, "
              "line 1 of verdicts.txt: wait 60)\tverdicts.txt\t-\t20\t1"),
    "endless": (variant("while (gin >> ev && ev.keycode != key_escape) {",
                        "for (;;) { if (!(gin >> ev)) continue;"),
                "FAIL\tdid not end when the window was closed after the script (does it end its loop when "
                "gin >> ev fails?)\tverdicts.txt\t-\t60\t2"),
    # Never reading its events, it never gets to the script's end: the
    # timeout (8 s here, past the 5 s a program gets after the close) stops it.
    "stuck": (variant("gin.timer(20);", "gin.timer(20); for (;;) {}"),
              "FAIL\tnever ended: still running 8 s after it started, stuck at 0 ms, before verdicts.txt's "
              "first line (does it wait for events?)\tverdicts.txt\t-\t0\t-"),
    "printing": (variant("++n;", "++n; std::printf(\"tick %d\\n\", n);", "#include <cstdio>\n"),
                 "FAIL\tprinted on standard output: \"tick 1\" (a window program shows what it has to "
                 "say in its window)\tverdicts.txt\t-\t-\t-"),
    "busy": (variant("while (gin >> ev && ev.keycode != key_escape) {",
                     "for (;;) { while (!gin.poll(ev)) {} if (ev.type == 0 || ev.keycode == key_escape) break;"),
             "FAIL\tbusy-waiting: it keeps a processor busy while it has nothing to do (wait for events "
             "with gin >> ev instead of asking again and again)\t-\t-\t-\t-"),
    "broken": (variant("++n;", "++n"),
               "FAIL\tdoes not compile: broken.cpp:11:12: error: expected ';' before 'gout'\t-\t-\t-\t-"),
    "size": (variant("gout.open(200, 100);", "gout.open(300, 100);"),
             "FAIL\twindow 300x100, expected 200x100\tverdicts.txt\t1\t20\t1"),
    "status": (variant("\n}\n", "\n    return 3;\n}\n"),
               "FAIL\tended with status 3 instead of 0, at 60 ms, line 2 of verdicts.txt: key escape"
               "\tverdicts.txt\t-\t60\t2"),
    "twice": (variant("<< refresh;", "<< refresh << refresh;"),
              "FAIL\tframe 2 (at 20 ms, line 1 of verdicts.txt: wait 60) differs from the expected one "
              "(expected at 40 ms) in 100 pixels; it presented 6 frames where 3 frames were expected"
              "\tverdicts.txt\t2\t20\t1"),
    "late": (variant("<< refresh;", "; if (n > 1) gout << refresh;"),
             "FAIL\tframe 1 (at 40 ms, line 1 of verdicts.txt: wait 60) differs from the expected one "
             "(expected at 20 ms) in 100 pixels; it presented 2 frames where 3 frames were expected"
             "\tverdicts.txt\t1\t40\t1"),
    "silent": (variant("<< refresh;", ";"),
               "FAIL\tpresented no frame (expected 3 frames): does it refresh?\tverdicts.txt\t-\t-\t-"),
    # A folder: its sources, and the file it reads, which it has.
    "folder": ({"main.cpp": variant("int n = 0;", "int n = read_start();", "int read_start();\n"),
                "start.cpp": '#include <fstream>\nint read_start() { std::ifstream f("start.txt"); '
                             'int n = 9; f >> n; return n; }\n',
                "start.txt": "0\n"}, "PASS\t-\t-\t-\t-\t-"),
    # The same without the file: its bar starts at another length, and the
    # reason names the file it lacked.
    "nofile": ({"main.cpp": variant("int n = 0;", "int n = read_start();", "int read_start();\n"),
                "start.cpp": '#include <fstream>\nint read_start() { std::ifstream f("start.txt"); '
                             'int n = 9; f >> n; return n; }\n'},
               "FAIL\tframe 1 (at 20 ms, line 1 of verdicts.txt: wait 60) differs from the expected one in "
               "900 pixels (it asked for \"start.txt\", which is not in its folder)\tverdicts.txt\t1\t20\t1"),
}


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def grade(*args, cwd):
    # The compiler's quotes are plain ASCII in the C locale.
    env = dict(os.environ, LC_ALL="C")
    return subprocess.run([GRADE, *args], cwd=cwd, env=env, capture_output=True, text=True, timeout=240)


def tsv(path):
    with open(path) as f:
        return f.read().splitlines()


class Grading(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="grade-test.")
        self.addCleanup(shutil.rmtree, self.dir)
        write(self.dir, {"solution.cpp": SOLUTION, "verdicts.txt": SCRIPT})

    def class_folder(self, cases):
        students = os.path.join(self.dir, "students")
        for name, (source, _) in cases.items():
            if isinstance(source, dict):
                write(os.path.join(students, name), source)
            else:
                write(students, {name + ".cpp": source})
        return students

    def test_every_verdict_kind_has_its_reason_the_same_every_run(self):
        self.class_folder(CASES)
        expected = ["name\tverdict\treason\tscript\tframe\ttime_ms\tline"] + [
            name + "\t" + line for name, (_, line) in sorted(CASES.items())]
        tables = []
        for jobs in ("0", "2"):
            run = grade("--solution", "solution.cpp", "--script", "verdicts.txt", "--jobs", jobs, "--timeout", "8",
                        "--out", "out-" + jobs, "students", cwd=self.dir)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(tsv(os.path.join(self.dir, "out-" + jobs, "grades.tsv")), expected)
            tables.append(run.stdout)
        self.assertEqual(tables[0], tables[1])

    def test_tolerances_let_small_differences_pass(self):
        off = {"one_pixel": (variant("move_to(10, 40)", "move_to(11, 40)"), None),
               "dim": (variant("color(0, 200, 0)", "color(0, 199, 0)"), None)}
        self.class_folder(off)
        # dim, then one_pixel: the bar one step darker, or one pixel on.
        cases = [([], ["FAIL", "FAIL"]),
                 (["--tolerance-pixels", "19"], ["FAIL", "FAIL"]),
                 (["--tolerance-pixels", "20"], ["FAIL", "PASS"]),
                 (["--tolerance-color", "1"], ["PASS", "FAIL"]),
                 (["--tolerance-color", "1", "--tolerance-pixels", "20"], ["PASS", "PASS"])]
        for options, verdicts in cases:
            with self.subTest(options=options):
                run = grade("--solution", "solution.cpp", "--script", "verdicts.txt", *options, "students",
                            cwd=self.dir)
                self.assertEqual(run.returncode, 0, run.stderr)
                got = [line.split("\t")[1] for line in tsv(os.path.join(self.dir, "grading", "grades.tsv"))[1:]]
                self.assertEqual(got, verdicts)

    def test_marks_compare_the_marked_frames_and_the_count(self):
        write(self.dir, {"marked.txt": "wait 20\nmark first\nwait 40\nmark last\nkey escape\n"})
        cases = {
            "between": (variant("<< refresh;", "; if (n == 2) gout << move_to(0, 0) << dot; gout << refresh;"),
                        "PASS\t-\t-\t-\t-\t-"),
            "twice": (CASES["twice"][0],
                      "FAIL\tpresented 6 frames, expected 3 frames: frame 4 (at 40 ms, line 3 of marked.txt: wait 40) "
                      "is one too many\tmarked.txt\t4\t40\t3"),
            "last": (variant("<< refresh;", "; if (n == 3) gout << move_to(0, 0) << dot; gout << refresh;"),
                     "FAIL\tframe 3 marked last (at 60 ms, line 3 of marked.txt: wait 40) differs "
                     "from the expected one in 1 pixel\tmarked.txt\t3\t60\t3"),
        }
        self.class_folder(cases)
        run = grade("--solution", "solution.cpp", "--script", "marked.txt", "students", cwd=self.dir)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(tsv(os.path.join(self.dir, "grading", "grades.tsv"))[1:],
                         [name + "\t" + line for name, (_, line) in sorted(cases.items())])

    def test_a_student_check_against_a_pack_gives_the_teachers_verdict(self):
        picked = {name: CASES[name] for name in ("right", "twice", "size")}
        students = self.class_folder(picked)
        run = grade("--pack", "pack", "--solution", "solution.cpp", "--script", "verdicts.txt", cwd=self.dir)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertFalse(any(name.endswith(".cpp") for _, _, files in os.walk(os.path.join(self.dir, "pack"))
                             for name in files), "the pack holds no source")
        for name, (_, line) in picked.items():
            with self.subTest(name=name):
                run = grade("--check", "pack", "--out", "mine", os.path.join(students, name + ".cpp"),
                            cwd=self.dir)
                self.assertEqual(run.returncode, 0 if line.startswith("PASS") else 1, run.stderr)
                self.assertEqual(tsv(os.path.join(self.dir, "mine", "grades.tsv"))[1], name + "\t" + line)
        # A pack that lost a frame is refused, never a student's failure.
        os.remove(os.path.join(self.dir, "pack", "verdicts.txt", "frame-000002.bmp"))
        run = grade("--check", "pack", os.path.join(students, "right.cpp"), cwd=self.dir)
        self.assertEqual(run.returncode, 66, run.stderr)
        self.assertIn("frame-000002.bmp", run.stderr)

    def test_the_kit_says_when_it_cannot_grade(self):
        write(self.dir, {"bad.txt": "tick\nkey nosuchkey\n", "broken.cpp": "int main( {}\n",
                         "crashing.cpp": "int main() { return *(volatile int*)nullptr; }\n"})
        self.class_folder({"right": CASES["right"]})
        os.makedirs(os.path.join(self.dir, "empty"))
        cases = [
            (["--solution", "solution.cpp", "--script", "bad.txt", "students"], 65, "nosuchkey"),
            (["--solution", "broken.cpp", "--script", "verdicts.txt", "students"], 67, "does not compile"),
            (["--solution", "crashing.cpp", "--script", "verdicts.txt", "students"], 68, "crashed"),
            (["--solution", "solution.cpp", "--script", "verdicts.txt", "empty"], 66, "no students"),
            (["--solution", "solution.cpp", "students"], 64, "no --script"),
            (["--check", "students", "x.cpp"], 66, "not a reference pack"),
        ]
        for args, status, said in cases:
            with self.subTest(args=args):
                run = grade(*args, cwd=self.dir)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn(said, run.stderr)


if __name__ == "__main__":
    GRADE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
