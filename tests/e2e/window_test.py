#!/usr/bin/env python3
"""The window's title and zoom in a real window on Xvfb: the title a window
manager shows (the program's name by default, the program's own once set,
and changed while the window is open, a very long one cut), a zoomed
window's size, its pixels as blocks and the pointer in the program's own
pixels, and a click that gives the window the focus.

    E2E_BIN=build python3 tests/e2e/window_test.py
"""
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "xsession"))
import xsession  # noqa: E402

BIN = os.environ.get("E2E_BIN", os.path.join(HERE, "..", "..", "build"))
ARTIFACTS = os.environ.get("E2E_ARTIFACTS", tempfile.gettempdir())
TOL = 2


def near(p, q):
    return all(abs(a - b) <= TOL for a, b in zip(p, q))


class Window(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = xsession.Xvfb(1024, 768).__enter__()
        cls.addClassCleanup(cls.x.__exit__, None, None, None)

    def start(self, lesson):
        path = os.path.join(BIN, "examples", lesson)
        self.assertTrue(os.access(path, os.X_OK), f"{path} is not built")
        # The pointer waits outside, where the new window cannot be.
        self.x.move(1023, 767)
        # Run from a folder of its own: the painting lesson saves there.
        work = tempfile.mkdtemp(prefix="window-e2e-")
        cwd = os.getcwd()
        os.chdir(work)
        try:
            proc, wid = self.x.start(path)
        finally:
            os.chdir(cwd)
        self.addCleanup(xsession.stop, proc)
        return proc, wid

    def title(self, wid):
        """The window's name as a window manager reads it (WM_NAME)."""
        out = self.x.x("xprop", "-id", wid, "WM_NAME")
        # WM_NAME(STRING) = "hello"  (or UTF8_STRING / COMPOUND_TEXT)
        return out.split("=", 1)[1].strip().strip('"') if "=" in out else None

    def until_title(self, wid, want):
        seen = []

        def check():
            seen.append(self.title(wid))
            return seen[-1] == want
        try:
            xsession.wait_for(check, 10, f"the title {want!r}", every_s=0.1)
        except xsession.XError:
            self.fail(f"the window's title is {seen[-1]!r}, not {want!r}")

    def test_a_title_of_16_mib_is_cut_and_the_program_lives_on(self):
        path = os.environ.get("E2E_LONG_TITLE", os.path.join(BIN, "tests", "e2e", "long_title"))
        self.assertTrue(os.access(path, os.X_OK), f"{path} is not built")
        self.x.move(1023, 767)
        proc, wid = self.x.start(path)
        self.addCleanup(xsession.stop, proc)
        self.until_title(wid, "x" * 255)
        self.assertIsNone(proc.poll(), "the program ended")

    def test_the_title_is_the_programs_name_by_default(self):
        _, wid = self.start("hello")
        self.until_title(wid, "hello")

    def test_a_zoomed_window_with_its_title_shows_blocks_and_reads_the_pointer_in_its_pixels(self):
        proc, wid = self.start("zoom")
        self.until_title(wid, "Pixel painter: red")
        left, top, w, h = self.x.geometry(wid)
        self.assertEqual((w, h), (520, 400), "the window is 4 times the picture's 130 x 100")

        # A right click takes the next paint: the title follows at once.
        self.x.move(left + 200, top + 200)
        self.x.click(3)
        self.until_title(wid, "Pixel painter: yellow")

        # A stroke from window (41, 42) to (85, 42): the program's (10, 10)
        # to (21, 10), shown as the rows 40..43 of columns 40..87.
        self.x.move(left + 41, top + 42)
        self.x.press(1)
        self.x.move(left + 85, top + 42)
        self.x.release(1)
        yellow = (250, 210, 40)
        want = {(x, y) for x in range(40, 88) for y in range(40, 44)}
        last = {}

        def painted():
            self.assertIsNone(proc.poll(), "the lesson ended")
            pic = self.x.capture(wid)
            lit = {(x, y) for x in range(30, 100) for y in range(30, 54) if near(pic.pixel(x, y), yellow)}
            last.update(pic=pic, lit=lit)
            return lit == want
        try:
            xsession.wait_for(painted, 15, "the stroke in 4 x 4 blocks", every_s=0.1)
        except xsession.XError:
            path = os.path.join(ARTIFACTS, "zoom-stroke.png")
            os.makedirs(ARTIFACTS, exist_ok=True)
            if "pic" in last:
                last["pic"].save_png(path)
            self.fail(f"yellow at {sorted(last.get('lit', set()) ^ want)[:8]} (differences); picture {path}")
        # Every pixel of the window is one of a 4 x 4 block of its colour.
        pic = last["pic"]
        for y in range(0, 400, 4):
            for x in range(0, 520, 4):
                block = {pic.pixel(x + i, y + j) for i in range(4) for j in range(4)}
                self.assertEqual(len(block), 1, f"the block at ({x}, {y}) is not of one colour")

        self.x.key("Escape")
        self.assertEqual(proc.wait(10), 0)

    def test_a_click_that_gives_the_window_the_focus_is_kept(self):
        # The focus goes elsewhere, then comes back with a click, as a click
        # on a window in the background gives it: a click that SDL 2 drops
        # as meant only to focus. Each right click takes the next paint,
        # which the title names.
        proc, wid = self.start("zoom")
        self.until_title(wid, "Pixel painter: red")
        left, top, _, _ = self.x.geometry(wid)
        root = re.search(r"Window id: (0x[0-9a-f]+)", self.x.x("xwininfo", "-root")).group(1)
        self.x.move(left + 200, top + 200)
        for paint in ("yellow", "green", "blue"):
            self.x.x("xdotool", "windowfocus", root)
            self.x.x("xdotool", "windowfocus", wid, "click", "3")
            self.until_title(wid, f"Pixel painter: {paint}")
        self.x.key("Escape")
        self.assertEqual(proc.wait(10), 0)


if __name__ == "__main__":
    unittest.main()
