#!/usr/bin/env python3
"""The pointer floods a real window (XTEST motion, 100 or 1,000 a second)
over a program whose frames (30 ms) are slower than its timer (10 ms): the
window manager's close, SIGTERM and Escape still reach it, and soon: within
a few of its frames (10, 300 ms of its work), not behind the 64 ticks it is
behind by.

    E2E_BIN=build E2E_WMCLOSE=build/tools/xsession/wmclose python3 tests/e2e/flood_test.py
"""
import ctypes
import os
import signal
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "xsession"))
import xsession  # noqa: E402

BIN = os.environ.get("E2E_BIN", os.path.join(HERE, "..", "..", "build"))
WMCLOSE = os.environ.get("E2E_WMCLOSE", os.path.join(BIN, "tools", "xsession", "wmclose"))
PROGRAM = os.environ.get("E2E_SLOW", os.path.join(BIN, "tests", "e2e", "slow_window"))


class PointerFlood(threading.Thread):
    """Moves the pointer to and fro over a rectangle, `rate` times a second,
    through the XTEST extension on a connection of its own."""

    def __init__(self, display, left, top, width, height, rate):
        super().__init__(daemon=True)
        self.display, self.rect, self.rate = display, (left, top, width, height), rate
        self.stopping = threading.Event()
        self.moves = 0
        self.error = None

    def run(self):
        try:
            x11 = ctypes.CDLL("libX11.so.6")
            xtst = ctypes.CDLL("libXtst.so.6")
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XFlush.argtypes = [ctypes.c_void_p]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                  ctypes.c_ulong]
            dpy = None
            for attempt in range(6):   # a new connection to Xvfb is dropped now and then
                dpy = x11.XOpenDisplay(self.display.encode())
                if dpy:
                    break
                time.sleep(0.1 * (attempt + 1))
            if not dpy:
                raise xsession.XError("the flood could not connect to the X server")
            left, top, w, h = self.rect
            step, start = 1.0 / self.rate, time.monotonic()
            while not self.stopping.is_set():
                i = self.moves
                xtst.XTestFakeMotionEvent(dpy, -1, left + 10 + i % (w - 20), top + 10 + (i // 7) % (h - 20), 0)
                x11.XFlush(dpy)
                self.moves += 1
                ahead = start + self.moves * step - time.monotonic()
                if ahead > 0:
                    time.sleep(ahead)
            x11.XCloseDisplay(dpy)
        except Exception as e:  # reported by the test
            self.error = e

    def stop(self):
        self.stopping.set()
        self.join(10)


class Flood(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(PROGRAM, os.X_OK):
            raise AssertionError(f"{PROGRAM} is not built")
        cls.x = xsession.Xvfb(640, 480).__enter__()
        cls.addClassCleanup(cls.x.__exit__, None, None, None)

    def start(self):
        """Starts the program and waits for its first frame; retried when a
        start ends at once (its X connection dropped)."""
        self.x.move(639, 479)   # the pointer waits outside the new window
        last = None
        for _ in range(5):
            proc = subprocess.Popen([PROGRAM], env=self.x.env(), stdout=subprocess.PIPE, text=True)
            line = proc.stdout.readline()
            if line == "ready\n":
                self.addCleanup(xsession.stop, proc)
                wid = xsession.wait_for(lambda: self.x.window_of(proc.pid), 15, "the window")
                return proc, wid
            last = f"it said {line!r}, status {proc.poll()}"
            xsession.stop(proc)
        raise xsession.XError(f"the program did not start: {last}")

    def check(self, rate, deliver, want):
        proc, wid = self.start()
        left, top, w, h = self.x.geometry(wid)
        lines = []     # what the program says after "ready", with when
        reader = threading.Thread(target=lambda: lines.extend((l, time.monotonic()) for l in proc.stdout),
                                  daemon=True)
        reader.start()
        flood = PointerFlood(self.x.display, left, top, w, h, rate)
        flood.start()
        try:
            time.sleep(2)   # the program falls behind: 64 ticks and motion wait
            frames_before = len(lines)
            sent = time.monotonic()
            deliver(proc, wid)
            time.sleep(1)
        finally:
            flood.stop()
        self.assertIsNone(flood.error)
        self.assertGreater(flood.moves, rate, "the pointer hardly moved")
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail(f"still running 60 s after the flood: what was sent never arrived ({flood.moves} motions)")
        reader.join(10)
        said = [l for l, _ in lines if l != "frame\n"]
        self.assertEqual((said, proc.returncode), ([want + "\n"], 0))
        behind = len(lines) - 1 - frames_before
        late = (lines[-1][1] - sent) * 1000
        print(f"{self.id().split('.')[-1]}: arrived after {behind} frames, {late:.0f} ms", file=sys.stderr)
        self.assertLessEqual(behind, 10, f"it came after {behind} frames of 30 ms ({late:.0f} ms after it was sent)")



# What is sent under the flood, and what the program then says.
DELIVERIES = {
    "the_window_managers_close": (lambda t, proc, wid: t.x.x(WMCLOSE, wid), "closed"),
    "sigterm": (lambda t, proc, wid: proc.send_signal(signal.SIGTERM), "closed"),
    "escape": (lambda t, proc, wid: t.x.key("Escape"), "escape"),
}
for _name, (_deliver, _want) in DELIVERIES.items():
    for _rate in (100, 1000):
        setattr(Flood, f"test_{_name}_under_{_rate}_motions_a_second",
                lambda self, d=_deliver, w=_want, r=_rate: self.check(r, lambda p, wid: d(self, p, wid), w))


if __name__ == "__main__":
    unittest.main()
