#!/usr/bin/env python3
"""A program that forks with its window open on Xvfb: the child's end, by
exit() or by SIGTERM, leaves the X connection it shared to the parent, which
draws and reads its timer on and ends well.

    E2E_BIN=build E2E_FORK=build/tests/e2e/fork_window python3 tests/e2e/fork_test.py
"""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "xsession"))
import xsession  # noqa: E402

BIN = os.environ.get("E2E_BIN", os.path.join(HERE, "..", "..", "build"))
PROGRAM = os.environ.get("E2E_FORK", os.path.join(BIN, "tests", "e2e", "fork_window"))


class Fork(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = xsession.Xvfb(640, 480).__enter__()
        cls.addClassCleanup(cls.x.__exit__, None, None, None)

    def test_the_parent_goes_on_after_its_child_ends(self):
        for how in ("exit", "signal"):
            with self.subTest(how=how):
                r = subprocess.run([PROGRAM, how], env=self.x.env(), capture_output=True, text=True, timeout=60)
                self.assertEqual((r.returncode, r.stdout), (0, "alive\n"), r.stderr)


if __name__ == "__main__":
    unittest.main()
