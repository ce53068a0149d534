"""Run programs in real X windows on a virtual X server (Xvfb).

Shared by the run command, the gallery and the end-to-end tests. Xvfb resets
itself whenever its last client leaves, and a client that connects during the
reset is dropped (measured: 9 program starts in 40 failed without -noreset,
none in 100 with it). The server here never resets; every X helper is still
retried and every wait has a deadline instead of a fixed sleep, since the
machine may be busy.
"""
import os
import re
import select
import signal
import subprocess
import time


class XError(RuntimeError):
    pass


def wait_for(condition, deadline_s, what, every_s=0.05):
    """Calls condition until it gives something true, which it returns."""
    end = time.monotonic() + deadline_s
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= end:
            raise XError(f"timed out after {deadline_s} s waiting for {what}")
        time.sleep(every_s)


class Picture:
    """An RGB picture read back from the screen: 3 bytes a pixel, rows top down."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        # P6 header: magic, width, height, maxval, each a token; '#' starts a comment.
        tokens, pos = [], 0
        while len(tokens) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            tokens.append(data[pos:end])
            pos = end
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise XError(f"not an 8-bit PPM picture: {tokens}")
        w, h = int(tokens[1]), int(tokens[2])
        rgb = data[pos + 1:pos + 1 + 3 * w * h]
        if len(rgb) != 3 * w * h:
            raise XError("truncated PPM picture")
        return cls(w, h, rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        rows = [self.rgb[3 * (r * self.width + x0):3 * (r * self.width + x1)] for r in range(y0, y1)]
        return Picture(max(x1 - x0, 0), max(y1 - y0, 0), b"".join(rows))

    def pixels(self):
        """Every pixel as (x, y, (r, g, b)), row by row."""
        rgb, w = self.rgb, self.width
        for i in range(0, len(rgb), 3):
            yield (i // 3) % w, (i // 3) // w, (rgb[i], rgb[i + 1], rgb[i + 2])

    def lit(self, threshold):
        """The (x, y) of every pixel with a channel above threshold, row by
        row; found by the regular-expression engine, fast on large pictures."""
        marks = self.rgb.translate(bytes(v > threshold for v in range(256)))
        out, last = [], -1
        for m in re.finditer(b"\x01", marks):
            i = m.start() // 3
            if i != last:
                out.append((i % self.width, i // self.width))
                last = i
        return out

    def save_png(self, path):
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run(["convert", "ppm:-", path], input=header + self.rgb, check=True)
        return path


class Xvfb:
    """A virtual X server of its own, on a display number it picks itself
    (so parallel sessions never race for one), ended by its process id."""

    def __init__(self, width=1024, height=768, depth=24):
        self.size = (width, height, depth)
        self.proc = None
        self.display = None

    def __enter__(self):
        w, h, d = self.size
        for _ in range(5):
            rfd, wfd = os.pipe()
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{w}x{h}x{d}",
                 "-nolisten", "tcp", "-noreset", "-ac"],
                pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(wfd)
            number = self._read_display(rfd, 15)
            os.close(rfd)
            if number is not None and self.proc.poll() is None:
                self.display = f":{number}"
                return self
            self._stop()
        raise XError("Xvfb did not start")

    def _read_display(self, fd, deadline_s):
        # Xvfb writes its display number once it accepts connections.
        got, end = b"", time.monotonic() + deadline_s
        while not got.endswith(b"\n"):
            left = end - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return None
            chunk = os.read(fd, 64)
            if not chunk:
                return None
            got += chunk
        return int(got)

    def __exit__(self, *exc):
        self._stop()

    def _stop(self):
        if self.proc:
            stop(self.proc)

    def env(self, **extra):
        # Without a driver named, SDL 1.2 may fall back to a text terminal.
        env = dict(os.environ, DISPLAY=self.display, SDL_VIDEODRIVER="x11")
        env.update(extra)
        return env

    def x(self, *cmd, tries=6, binary=False):
        """Runs an X client (xdotool, import, ...), retrying a dropped
        connection; gives its standard output. Each call should do one
        action, so that a retry cannot repeat half of a series."""
        last = None
        for attempt in range(tries):
            if attempt:
                time.sleep(0.1 * attempt)
            try:
                r = subprocess.run(list(cmd), env=self.env(), capture_output=True, timeout=20)
            except subprocess.TimeoutExpired as e:
                last = str(e)
                continue
            if r.returncode == 0:
                return r.stdout if binary else r.stdout.decode(errors="replace")
            last = r.stderr.decode(errors="replace").strip()
        raise XError(f"{' '.join(cmd)} failed {tries} times: {last}")

    def start(self, program, args=(), tries=5, output=subprocess.DEVNULL):
        """Starts a program and waits for its window; a start that ends at
        once (its connection dropped) is retried. Gives (process, window id).
        The program's standard output goes to output (None: this process's
        own); its standard error is this process's."""
        last = None
        for _ in range(tries):
            proc = subprocess.Popen([program, *args], env=self.env(),
                                    stdout=output)
            try:
                wid = wait_for(lambda: proc.poll() is not None or self.window_of(proc.pid), 15,
                               f"a window of {program}")
            except XError as e:
                last = str(e)
                stop(proc)
                continue
            if proc.poll() is None:
                return proc, wid
            last = f"{program} ended at once with status {proc.returncode}"
        raise XError(f"{program} did not open a window: {last}")

    def window_of(self, pid):
        """The id of the mapped top-level window that the process owns, or None."""
        try:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=self.env(),
                                 capture_output=True, text=True, timeout=10).stdout.split()
        except subprocess.TimeoutExpired:
            return None
        return out[0] if out else None

    def info(self, wid):
        """xwininfo's fields of a window, such as 'Width' or 'Override Redirect State'."""
        fields = {}
        for line in self.x("xwininfo", "-id", wid).splitlines():
            if ":" in line:
                k, v = line.strip().split(":", 1)
                fields[k.strip()] = v.strip()
        return fields

    def geometry(self, wid):
        """(left, top, width, height) of a window, on the screen."""
        f = self.info(wid)
        return (int(f["Absolute upper-left X"]), int(f["Absolute upper-left Y"]),
                int(f["Width"]), int(f["Height"]))

    def toplevels(self):
        """The ids of the root window's children that are mapped."""
        ids = []
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            word = line.strip().split(" ", 1)[0]
            if word.startswith("0x") and self.info(word).get("Map State") == "IsViewable":
                ids.append(word)
        return ids

    def depth(self):
        for line in self.x("xdpyinfo").splitlines():
            if "depth of root window" in line:
                return int(line.split(":")[1].split()[0])
        raise XError("xdpyinfo gave no depth")

    def capture(self, wid="root"):
        """What the window shows now, read back as a Picture."""
        return Picture.from_ppm(self.x("import", "-window", wid, "-depth", "8", "ppm:-", binary=True))

    def screenshot(self, path, wid="root"):
        self.x("import", "-window", wid, path)
        return path

    # Input, through the XTEST extension. Keys go to the window under the
    # pointer (there is no window manager to give focus), so keep it inside.
    def move(self, x, y):
        self.x("xdotool", "mousemove", str(x), str(y))

    def key(self, name):
        self.x("xdotool", "key", name)

    def press(self, button):
        self.x("xdotool", "mousedown", str(button))

    def release(self, button):
        self.x("xdotool", "mouseup", str(button))

    def click(self, button):
        self.x("xdotool", "click", str(button))


def stop(proc, timeout=5):
    """Ends a process we started, by its own id."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
