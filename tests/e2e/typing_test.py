#!/usr/bin/env python3
"""A held key in a real window on Xvfb, with the library's key repeat on:
the press, then the library's repeats (the X server's own autorepeat never
shows), no release between them, and none after the key's release.

    E2E_BIN=build E2E_TYPING=build/tests/e2e/typing_window python3 tests/e2e/typing_test.py
"""
import os
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "xsession"))
import xsession  # noqa: E402

BIN = os.environ.get("E2E_BIN", os.path.join(HERE, "..", "..", "build"))
PROGRAM = os.environ.get("E2E_TYPING", os.path.join(BIN, "tests", "e2e", "typing_window"))
DELAY_MS, INTERVAL_MS = 500, 33
BACKSPACE = 8


class Typing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = xsession.Xvfb(640, 480).__enter__()
        cls.addClassCleanup(cls.x.__exit__, None, None, None)

    def test_a_held_key_repeats_by_the_librarys_clock_until_its_release(self):
        log = os.path.join(tempfile.mkdtemp(prefix="typing-e2e-"), "keys")
        proc, wid = self.x.start(PROGRAM, [log])
        self.addCleanup(xsession.stop, proc)
        left, top, _, _ = self.x.geometry(wid)
        self.x.move(left + 80, top + 60)  # keys go to the window under the pointer

        def lines():
            with open(log) as f:
                return [tuple(int(n) for n in line.split()) for line in f if line.endswith("\n")]

        before = time.monotonic()
        self.x.x("xdotool", "keydown", "BackSpace")
        time.sleep(1.2)
        self.x.x("xdotool", "keyup", "BackSpace")
        held_ms = (time.monotonic() - before) * 1000
        self.x.key("a")
        xsession.wait_for(lambda: any(code == ord("a") for code, _ in lines()), 10, "the a after the release")
        time.sleep(DELAY_MS / 1000 + 0.2)  # a repeat after the release would have come by now
        self.x.key("Escape")
        self.assertEqual(proc.wait(10), 0)

        got = lines()
        codes = [code for code, _ in got]
        presses = codes.count(BACKSPACE)
        self.assertEqual(codes, [BACKSPACE] * presses + [ord("a")], "Backspace's presses, then the a alone")
        # The press and the repeats due while it was held: some, and no more
        # than the held time allows, with 150 ms for the release to be taken
        # in (the X server's autorepeat would add a dozen of its own).
        most = 1 + int((held_ms + 150 - DELAY_MS) / INTERVAL_MS) + 1
        self.assertGreaterEqual(presses, 4, f"held {held_ms:.0f} ms")
        self.assertLessEqual(presses, most, f"held {held_ms:.0f} ms")
        first_repeat_after = got[1][1] - got[0][1]
        self.assertGreaterEqual(first_repeat_after, DELAY_MS - 50, "the first repeat waits for the delay")


if __name__ == "__main__":
    unittest.main()
