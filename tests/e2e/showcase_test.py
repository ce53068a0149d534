#!/usr/bin/env python3
"""The run command's path without a display: tools/showcase runs a program on
a virtual X server, saves a screenshot, says where, and leaves no process of
its own behind."""
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SHOWCASE = os.path.join(HERE, "..", "..", "tools", "showcase")
BIN = os.environ.get("E2E_BIN", os.path.join(HERE, "..", "..", "build"))


def session_members(sid):
    """Pids of the live processes in session sid."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[3]) == sid and fields[0] != "Z":
                pids.append(int(entry))
    return pids


class Showcase(unittest.TestCase):
    def test_screenshot_saved_and_said_and_nothing_left_running(self):
        program = os.path.join(BIN, "demos", "fire", "fire")
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "shots", "fire.png")
            # A session of its own: whatever it starts stays in it, so any
            # process left behind can be found.
            env = dict(os.environ)
            env.pop("DISPLAY", None)
            proc = subprocess.Popen([SHOWCASE, program, out], start_new_session=True, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                stdout, stderr = proc.communicate(timeout=90)
            finally:
                if proc.poll() is None:
                    proc.kill()
            self.assertEqual(proc.returncode, 0, stderr)
            self.assertIn(f"screenshot saved to {out}", stdout)
            self.assertIn("status 0", stdout)
            size = subprocess.run(["identify", "-format", "%m %w %h", out], capture_output=True,
                                  text=True, check=True).stdout
            self.assertEqual(size, "PNG 130 100")
            self.assertEqual(session_members(proc.pid), [], "processes left running")


if __name__ == "__main__":
    unittest.main()
