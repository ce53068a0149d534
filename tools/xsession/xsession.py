"""Run programs in real X windows on a virtual X server (Xvfb).

Shared by the run command, the gallery and the end-to-end tests. A new
connection to Xvfb is now and then dropped, so every X helper is retried and
every wait has a deadline instead of a fixed sleep.
"""
import os
import signal
import subprocess
import time


class XError(RuntimeError):
    pass


def _free_display():
    for n in range(90, 400):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise XError("no free X display number")


def wait_for(condition, deadline_s, what):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise XError(f"timed out waiting for {what}")


class Xvfb:
    """A virtual X server of its own, ended by its process id."""

    def __init__(self, width=1024, height=768, depth=24):
        self.size = (width, height, depth)
        self.proc = None
        self.display = None

    def __enter__(self):
        for attempt in range(5):
            n = _free_display()
            w, h, d = self.size
            self.proc = subprocess.Popen(
                ["Xvfb", f":{n}", "-screen", "0", f"{w}x{h}x{d}", "-nolisten", "tcp", "-ac"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.display = f":{n}"
            try:
                wait_for(lambda: self.proc.poll() is not None or self.x_ok("xdpyinfo"), 10, "Xvfb")
                if self.proc.poll() is None:
                    return self
            except XError:
                pass
            self._stop()
        raise XError("Xvfb did not start")

    def __exit__(self, *exc):
        self._stop()

    def _stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display, SDL_VIDEODRIVER="x11")
        env.update(extra)
        return env

    def x_ok(self, *cmd):
        try:
            return subprocess.run(list(cmd), env=self.env(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=10).returncode == 0
        except subprocess.TimeoutExpired:
            return False

    def x(self, *cmd, tries=5):
        """Runs an X client (xdotool, import, ...), retrying dropped connections."""
        last = None
        for _ in range(tries):
            try:
                r = subprocess.run(list(cmd), env=self.env(), capture_output=True, text=True, timeout=20)
            except subprocess.TimeoutExpired as e:
                last = str(e)
                continue
            if r.returncode == 0:
                return r.stdout
            last = r.stderr.strip()
            time.sleep(0.1)
        raise XError(f"{' '.join(cmd)} failed: {last}")

    def start(self, program, args=(), tries=5):
        """Starts a program with its window; retries a start that ends at once."""
        for _ in range(tries):
            proc = subprocess.Popen([program, *args], env=self.env(),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                wid = wait_for(lambda: proc.poll() is not None or self.window_of(proc.pid), 15,
                               f"a window of {program}")
            except XError:
                stop(proc)
                continue
            if proc.poll() is None:
                return proc, wid
        raise XError(f"{program} did not open a window")

    def window_of(self, pid):
        """The id of the mapped top-level window that the process owns, or None."""
        try:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=self.env(),
                                 capture_output=True, text=True, timeout=10).stdout.split()
        except subprocess.TimeoutExpired:
            return None
        return out[0] if out else None

    def geometry(self, wid):
        out = self.x("xwininfo", "-id", wid)
        fields = {}
        for line in out.splitlines():
            if ":" in line:
                k, v = line.strip().split(":", 1)
                fields[k.strip()] = v.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def screenshot(self, path, wid="root"):
        self.x("import", "-window", wid, path)
        return path


def stop(proc, timeout=5):
    """Ends a process we started, by its own id."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
