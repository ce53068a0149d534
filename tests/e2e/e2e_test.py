#!/usr/bin/env python3
"""End-to-end runs: each program as built, in a real window on its own Xvfb,
driven by real X input (xdotool) and judged from screenshots and exit statuses.

    E2E_DEPTH=16 E2E_BIN=build E2E_WMCLOSE=build/tools/xsession/wmclose \\
        python3 tests/e2e/e2e_test.py Snowflakes

E2E_DEPTH is the X server's colour depth (24, or 16, where SDL converts our
32-bit frames behind the scenes); E2E_BIN the build folder; E2E_ARTIFACTS the
folder for the screenshot of a failed check. Every wait has a deadline and
polls fresh screenshots, so a slow machine only makes the tests slower.
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "xsession"))
import xsession  # noqa: E402

DEPTH = int(os.environ.get("E2E_DEPTH", "24"))
BIN = os.environ.get("E2E_BIN", os.path.join(HERE, "..", "..", "build"))
WMCLOSE = os.environ.get("E2E_WMCLOSE", os.path.join(BIN, "tools", "xsession", "wmclose"))
ARTIFACTS = os.environ.get("E2E_ARTIFACTS", tempfile.gettempdir())
VERBOSE = bool(os.environ.get("E2E_VERBOSE"))   # prints each measure that passed

# How far a colour read back may be from the one drawn: at depth 16 the server
# keeps 5 bits of red and blue and 6 of green (black reads back as (4, 0, 4)).
TOL = 10 if DEPTH == 16 else 2


def program(name):
    for path in (os.path.join(BIN, "demos", name, name), os.path.join(BIN, "examples", name)):
        if os.access(path, os.X_OK):
            return path
    raise AssertionError(f"{name} is not built in {BIN}")


# --- reading pictures -------------------------------------------------------

BLACK = TOL + 4   # the brightest channel black may read back as


def is_black(p):
    return max(p) <= BLACK


def is_grey(p):
    return max(p) - min(p) <= TOL


def is_white(p):
    return min(p) >= 250 - TOL


class Mask(frozenset):
    def __repr__(self):
        return f"<{len(self)} white pixels>"


def label_mask(pic, left, cells, baseline):
    """The white pixels of `cells` 8 x 17 text cells from `left`, standing on
    `baseline`: what a line of the label shows, flakes or squares aside."""
    return Mask((x, y) for y in range(baseline - 13, baseline + 4)
                for x in range(left, left + 8 * cells) if is_white(pic.pixel(x, y)))


def count_in_disc(pic, cx, cy, r, bright):
    return sum(1 for y in range(cy - r, cy + r + 1) for x in range(cx - r, cx + r + 1)
               if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and max(pic.pixel(x, y)) >= bright)


def squares(pic, size, top=0, bottom=None):
    """Colours drawn as exactly one full size x size square between rows top
    and bottom: {colour: (left, top)}. Random colours rarely repeat, so a
    colour's pixels are one square unless squares overlap."""
    bottom = pic.height if bottom is None else bottom
    spots = {}
    for x, y in pic.crop(0, top, pic.width, bottom - top).lit(BLACK):
        spots.setdefault(pic.pixel(x, y + top), []).append((x, y + top))
    found = {}
    for colour, pts in spots.items():
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        if len(pts) == size * size and max(xs) - min(xs) == size - 1 and max(ys) - min(ys) == size - 1:
            found[colour] = (min(xs), min(ys))
    return found


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


# --- the session ------------------------------------------------------------

class ProgramTest(unittest.TestCase):
    """One program at one depth. Subclasses name the program, its window size
    and what its own picture looks like (drawn)."""

    name = None
    size = None               # the window's width and height
    screen = (1024, 768)
    inside = (20, 20)         # a point of the window where the pointer may rest
    park = None               # where the pointer waits for a new window; None: outside it
    whole_screen = False      # full screen: screenshots are of the whole screen

    @classmethod
    def setUpClass(cls):
        if cls.name is None:
            raise unittest.SkipTest("base class")
        cls.path = program(cls.name)
        cls.x = xsession.Xvfb(*cls.screen, depth=DEPTH).__enter__()
        cls.addClassCleanup(cls.x.__exit__, None, None, None)
        depth = cls.x.depth()
        if depth != DEPTH:
            raise AssertionError(f"Xvfb runs at depth {depth}, not {DEPTH}")

    def run_program(self):
        """Starts the program and waits for its picture."""
        # A pointer already over a new window counts as a mouse event: park
        # it outside, or for a full-screen program where it starts anyway.
        self.x.move(*(self.park or (self.screen[0] - 1, self.screen[1] - 1)))
        self.proc, _ = self.x.start(self.path)
        self.addCleanup(xsession.stop, self.proc)
        self.wait_drawn()
        # Measured only now: SDL 1.2 over SDL 2 replaces its first window when
        # it goes full screen.
        self.left, self.top, w, h = self.x.geometry(self.window())
        self.assertEqual((w, h), self.size, "the window's size")

    def window(self):
        """The program's window as it is now, found by its process id."""
        return xsession.wait_for(lambda: self.x.window_of(self.proc.pid), 10, f"the window of {self.name}")

    def point(self, x, y):
        """Moves the pointer to (x, y) of the window."""
        self.x.move(self.left + x, self.top + y)

    def shot(self):
        return self.x.capture("root" if self.whole_screen else self.window())

    def until(self, measure, accept, what, deadline=15):
        """Polls screenshots until accept(measure(picture)) holds; gives the
        picture and the measure. A failure keeps the last picture."""
        last = {}

        def attempt():
            self.assertIsNone(self.proc.poll(), f"{self.name} ended while waiting for {what}")
            try:
                pic = self.shot()
            except xsession.XError:   # the window went away between lookup and shot
                return False
            last.update(pic=pic, value=measure(pic))
            return accept(last["value"])

        try:
            xsession.wait_for(attempt, deadline, what, every_s=0.1)
            seen = True
        except xsession.XError:
            seen = False
        if not seen:
            path = os.path.join(ARTIFACTS, f"{self.id().split('.', 1)[1]}-{DEPTH}.png")
            os.makedirs(ARTIFACTS, exist_ok=True)
            if "pic" in last:
                last["pic"].save_png(path)
            self.fail(f"not seen within {deadline} s: {what}; last measure {last.get('value')!r}; "
                      f"last picture {path}")
        if VERBOSE:
            print(f"  {self.name}: {what}: {last['value']!r}", file=sys.stderr)
        return last["pic"], last["value"]

    def wait_drawn(self):
        return self.until(self.drawn, lambda v: v is True, f"the picture of {self.name}")

    def ends_with_zero(self, deadline=10):
        try:
            status = self.proc.wait(deadline)
        except subprocess.TimeoutExpired:
            self.fail(f"{self.name} did not end within {deadline} s")
        self.assertEqual(status, 0, f"{self.name}'s exit status")

    def drawn(self, pic):
        """True when the picture is the program's own, else what is wrong."""
        raise NotImplementedError

    # --- for every program ---

    def test_every_kind_of_input_then_escape_ends_with_zero(self):
        self.run_program()
        self.point(*self.inside)   # keys go to the window under the pointer
        for button in (4, 5, 4, 2):  # wheel up, down, up, middle click
            self.x.click(button)
        self.x.press(3)
        self.point(self.inside[0] + 30, self.inside[1] + 10)
        self.x.release(3)
        self.point(*self.inside)
        for key in ("a", "Return", "Tab", "BackSpace", "Left", "F1", "shift+z", "ctrl+c"):
            self.x.key(key)
        self.wait_drawn()
        self.x.key("Escape")
        self.ends_with_zero()

    def test_closing_the_window_ends_with_zero(self):
        # As a window manager's close button: a WM_DELETE_WINDOW message.
        self.run_program()
        self.x.x(WMCLOSE, self.window())
        self.ends_with_zero()


class Hello(ProgramTest):
    # The one program without a timer: it waits in the event queue alone.
    name = "hello"
    size = (320, 200)

    def drawn(self, pic):
        blue, red = pic.pixel(5, 5), pic.pixel(70, 80)
        ok = abs(blue[2] - 80) <= TOL and max(blue[:2]) <= TOL and red[0] >= 200 - TOL and red[1] <= 30 + TOL
        return ok or f"background {blue}, box {red}"


class Gameloop(ProgramTest):
    # The game-loop lesson: a green 5 x 5 dot that held keys move.
    name = "gameloop"
    size = (320, 240)
    inside = (200, 200)

    def dot(self, pic):
        """The green dot's top-left corner, or None."""
        near = lambda p: all(abs(a - b) <= TOL for a, b in zip(p, (120, 220, 120)))
        pts = [(x, y) for x, y, p in pic.pixels() if p[1] > 150 and near(p)]
        if len(pts) != 25:
            return None
        return min(x for x, _ in pts), min(y for _, y in pts)

    def drawn(self, pic):
        d = self.dot(pic)
        return d is not None or "no dot"

    def still(self, what):
        """The dot twice, half a second apart, once the frames have caught up."""
        time.sleep(0.3)
        a = self.until(self.dot, lambda d: d is not None, what)[1]
        time.sleep(0.5)
        return a, self.until(self.dot, lambda d: d is not None, what)[1]

    def test_held_keys_move_the_dot_and_focus_loss_lets_them_go(self):
        self.run_program()
        self.point(*self.inside)   # keys go to the window under the pointer
        start = self.until(self.dot, lambda d: d is not None, "the dot")[1]
        self.x.x("xdotool", "keydown", "Right")
        self.until(self.dot, lambda d: d and d[0] > start[0] + 20, "the dot moving right while Right is held")
        self.x.x("xdotool", "keyup", "Right")
        a, b = self.still("the dot after Right was let go")
        self.assertEqual(a, b, "the dot stands once Right is let go")
        # A letter's release is no event, but the loop sees it let go.
        self.x.x("xdotool", "keydown", "w")
        self.until(self.dot, lambda d: d and d[1] < a[1] - 20, "the dot moving up while W is held")
        self.x.x("xdotool", "keyup", "w")
        a, b = self.still("the dot after W was let go")
        self.assertEqual(a, b, "the dot stands once W is let go")
        # With Left still down, the keyboard goes to another window (the
        # root, as a window manager would give it to another program): the
        # dot stops all the same.
        self.x.x("xdotool", "windowfocus", "--sync", self.window())
        self.x.x("xdotool", "keydown", "Left")
        self.until(self.dot, lambda d: d and d[0] < a[0] - 20, "the dot moving left while Left is held")
        self.x.move(self.screen[0] - 1, self.screen[1] - 1)  # (else keys still go to the window under it)
        root = self.x.x("xwininfo", "-root").split("Window id:")[1].split()[0]
        self.x.x("xdotool", "windowfocus", root)
        a, b = self.still("the dot after the window lost the keyboard")
        self.x.x("xdotool", "keyup", "Left")
        self.assertEqual(a, b, "the dot stands once the window has lost the keyboard")
        self.assertGreater(a[0], 60, "the dot stood before it reached the window's edge")
        self.point(*self.inside)
        self.x.key("Escape")
        self.ends_with_zero()


class CountingTest(ProgramTest):
    """A program whose label, standing on row 360 from x = 10, is FIXED
    cells of text and then a count of COUNT cells, which Space raises."""

    FIXED = COUNT = None
    LEFT, BASELINE = 10, 360

    def fixed_mask(self, pic):
        return label_mask(pic, self.LEFT, self.FIXED, self.BASELINE)

    def count_mask(self, pic):
        return label_mask(pic, self.LEFT + 8 * self.FIXED, self.COUNT, self.BASELINE)

    def check_space_adds(self, amount, ratio, what, count_pixels):
        """Space changes the count and makes amount(picture) ratio times as much."""
        self.run_program()
        self.point(*self.inside)
        before_pic, before = self.until(self.count_mask, lambda m: len(m) > count_pixels, "the count")

        def changed(pic):   # label pixels that differ from before
            return len(self.count_mask(pic) ^ before)

        self.until(changed, lambda n: n <= 3, "a steady count")
        n0 = amount(before_pic)
        self.x.key("space")
        self.until(changed, lambda n: n >= 12, "a new count")
        self.until(amount, lambda n: n >= ratio * n0, f"more than {n0} {what}")


class Snowflakes(CountingTest):
    name = "snowflakes"
    size = (400, 400)
    inside = (300, 100)
    FIXED, COUNT = 9, 4       # "hopihek :" then the count

    def flakes(self, pic):
        # Grey dots above the label.
        return len(pic.crop(0, 0, 400, 340).lit(BLACK))

    def drawn(self, pic):
        coloured = sum(1 for x, y in pic.lit(BLACK) if not is_grey(pic.pixel(x, y)))
        fixed = self.fixed_mask(pic)
        n = self.flakes(pic)
        if coloured or n < 500 or len(fixed) < 60:
            return f"{coloured} coloured pixels, {n} flakes, {len(fixed)} white label pixels"
        return True

    def test_space_adds_flakes_and_changes_the_count(self):
        self.check_space_adds(self.flakes, 1.3, "flakes", count_pixels=20)

    def test_held_left_button_whirls_the_flakes_away_from_the_pointer(self):
        self.run_program()
        self.point(200, 150)
        for _ in range(2):  # 2000 flakes for steadier counts
            self.x.key("space")
        refs = [(80, 80), (320, 80), (80, 260), (320, 260)]

        def crowding(pic):
            # Bright (near) flakes by the pointer against the mean of four far
            # spots; the near ones are flung hardest.
            near = count_in_disc(pic, 200, 150, 40, 160)
            far = sum(count_in_disc(pic, x, y, 40, 160) for x, y in refs) / len(refs)
            return round(near / max(far, 1), 2)

        self.until(crowding, lambda r: r >= 0.6, "flakes as crowded at the pointer as elsewhere")
        self.x.press(1)
        self.until(crowding, lambda r: r <= 0.2, "a whirl clearing the pointer's surroundings")
        self.x.release(1)


class Particles(CountingTest):
    name = "particles"
    size = (800, 400)
    inside = (100, 200)
    FIXED, COUNT = 11, 3      # "Particlek :" then the count

    def squares(self, pic):
        return squares(pic, 6, 0, 340)

    def drawn(self, pic):
        sq = self.squares(pic)
        colourful = sum(1 for c in sq if not is_grey(c))
        fixed = self.fixed_mask(pic)
        if len(sq) < 25 or colourful < 15 or len(fixed) < 60:
            return f"{len(sq)} squares, {colourful} coloured, {len(fixed)} white label pixels"
        return True

    def test_space_adds_points_and_changes_the_count(self):
        self.check_space_adds(lambda p: len(self.squares(p)), 1.4, "squares", count_pixels=15)

    def test_moving_the_mouse_sideways_turns_the_view(self):
        self.run_program()
        self.point(100, 200)
        pic, _ = self.wait_drawn()
        before = self.squares(pic)

        def moved_sideways(pic):
            # Of the squares seen before, the share that jumped sideways more
            # than it rose or fell; chasing alone moves a point 1 px a tick.
            now = self.squares(pic)
            both = [c for c in before if c in now]
            far = [c for c in both if abs(now[c][0] - before[c][0]) > abs(now[c][1] - before[c][1]) + 40]
            return round(len(far) / max(len(both), 1), 2)

        self.point(400, 200)
        self.until(moved_sideways, lambda share: share >= 0.5, "squares swung sideways")


def fire_colours(pic):
    """Pixels that are not heat colours (v, v / 5, 0), and the hottest red."""
    wrong, hottest = 0, 0
    for _, _, (r, g, b) in pic.pixels():
        if b > TOL + 4 or abs(g - r // 5) > TOL + 2:
            wrong += 1
        hottest = max(hottest, r)
    return wrong, hottest


def hot_spot(pic, threshold=100):
    """The middle (median column and row) of the hot pixels, or None."""
    hot = pic.lit(threshold - 1)   # red is the brightest channel of heat
    if not hot:
        return None
    return median(x for x, _ in hot), median(y for _, y in hot)


class Fire(ProgramTest):
    name = "fire"
    size = (130, 100)
    inside = (60, 50)

    def drawn(self, pic):
        wrong, hottest = fire_colours(pic)
        rows = [sum(pic.pixel(x, y)[0] for x in range(130)) / 130 for y in range(100)]
        bottom, top = sum(rows[80:]) / 20, sum(rows[:30]) / 30
        # Red to orange: heat v is (v, v / 5, 0), so the hottest are orange.
        if wrong or hottest < 200 or bottom < 40 or top > bottom / 4:
            return f"{wrong} pixels not of the flame's colours, hottest red {hottest}, " \
                   f"mean red {bottom:.0f} at the bottom, {top:.0f} at the top"
        return True


class Mousefire(ProgramTest):
    name = "mousefire"
    size = (130, 100)
    inside = (60, 50)

    def drawn(self, pic):
        wrong, hottest = fire_colours(pic)
        return (not wrong and hottest >= 100) or f"{wrong} pixels not of the flame's colours, hottest red {hottest}"

    def test_the_flame_burns_at_the_pointer(self):
        self.run_program()
        # Until the mouse comes, it burns at the bottom left.
        self.until(hot_spot, lambda s: s and s[0] <= 8 and s[1] >= 85, "a flame at the bottom left")
        for x, y in ((90, 40), (30, 75), (110, 90)):
            self.point(x, y)
            # The flame stands on the feeding point and rises from it.
            self.until(hot_spot, lambda s: s and abs(s[0] - (x + 1)) <= 3 and y - 15 <= s[1] <= y,
                       f"a flame at ({x}, {y})")
        self.until(self.drawn, lambda v: v is True, "the flame's colours")


class Fountain(ProgramTest):
    name = "fountain"
    size = (800, 600)
    # It asks for 800 x 600 full screen, and an X server without a window
    # manager cannot switch modes: classic SDL 1.2 lays an override-redirect
    # window over the whole screen and centres the picture in it; SDL 1.2 over
    # SDL 2 centres a plain 800 x 600 window. On an 800 x 600 screen both are
    # the whole screen.
    screen = (800, 600)
    inside = (400, 300)
    park = (400, 300)         # the source before any mouse event
    whole_screen = True

    @staticmethod
    def drops(pic, bright=16):
        """The top-left corners of uniform grey 4 x 4 squares at least this bright."""
        out = []
        for x, y in pic.lit(bright - 1):
            p = pic.pixel(x, y)
            if x <= pic.width - 4 and y <= pic.height - 4 and \
                    (x == 0 or pic.pixel(x - 1, y) != p) and (y == 0 or pic.pixel(x, y - 1) != p) and \
                    all(pic.pixel(x + i, y + j) == p for i in range(4) for j in range(4)):
                out.append((x, y))
        return out

    def drawn(self, pic):
        lit = pic.lit(BLACK)
        greys = sum(1 for x, y in lit if is_grey(pic.pixel(x, y)))
        n = len(self.drops(pic))
        if greys < len(lit) or n < 10:
            return f"{len(lit) - greys} of {len(lit)} lit pixels not grey, {n} grey squares"
        return True

    def test_fills_the_screen(self):
        self.run_program()
        w, h = self.screen
        covering = [wid for wid in self.x.toplevels() if self.x.geometry(wid) == (0, 0, w, h)]
        self.assertTrue(covering, "no window covers the whole screen")
        # What the screen shows is the program's: drops reach its far corners.
        for x, y in ((30, 30), (770, 30), (30, 570), (770, 570)):
            self.point(x, y)
            self.until(lambda p: sum(1 for dx, dy in self.drops(p, 170) if abs(dx - x) <= 60 and abs(dy - y) <= 60),
                       lambda n: n >= 3, f"young drops by ({x}, {y})")

    def test_on_a_larger_screen_the_picture_is_centred(self):
        with xsession.Xvfb(1024, 768, DEPTH) as big:
            big.move(512, 384)
            proc, _ = big.start(self.path)
            self.addCleanup(xsession.stop, proc)

            def enough_drops():
                try:
                    d = self.drops(big.capture())
                except xsession.XError:
                    return None
                return len(d) >= 10 and d

            seen = xsession.wait_for(enough_drops, 15, "drops on a 1024 x 768 screen")
            outside = [(x, y) for x, y in seen if not (112 <= x <= 908 and 84 <= y <= 680)]
            self.assertEqual(outside, [], "drops outside the centred 800 x 600")
            big.key("Escape")
            self.assertEqual(proc.wait(10), 0)

    def test_the_spray_follows_the_pointer(self):
        self.run_program()
        for x, y in ((200, 250), (600, 350)):
            self.point(x, y)

            def fresh(pic):
                # The brightest drops are the youngest, born at the source;
                # the spray goes up and to the sides, never far down.
                d = self.drops(pic, 170)
                return len(d) and (median(px for px, _ in d), median(py for _, py in d), len(d))

            self.until(fresh, lambda m: m and m[2] >= 5 and abs(m[0] - x) <= 70 and y - 130 <= m[1] <= y + 20,
                       f"young drops spraying from ({x}, {y})")

    def test_space_makes_it_denser(self):
        self.run_program()
        self.point(400, 250)
        # The first hundred drops are born together and spread out, then
        # die and are born again one by one: the most seen over their first
        # life (52 ticks of 40 ms) is what a hundred drops look like.
        n0, end = 0, time.monotonic() + 2.5
        while time.monotonic() < end:
            n0 = max(n0, len(self.drops(self.shot())))
        for _ in range(2):
            self.x.key("space")
        self.until(lambda p: len(self.drops(p)), lambda n: n >= 1.8 * n0, f"more than {n0} drops")


if __name__ == "__main__":
    unittest.main()
