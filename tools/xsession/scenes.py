"""What the gallery and the run command do with each program on a virtual
display to show it in action: the screen it needs, the input it gets, and
the moment its picture is taken."""
import subprocess

import xsession


class Scene:
    screen = (1024, 768)
    whole_screen = False   # full-screen programs: the picture is the root window's

    def play(self, s):
        """Drives the program; returns when the picture is worth taking."""
        s.sweep()
        s.key("space")
        s.hold_at(1, s.w // 2, s.h // 2, 0.8)
        s.key("space")
        s.pause(1.5)


class Snowflakes(Scene):
    def play(self, s):
        s.point(300, 120)
        s.key("space")      # 2000 flakes
        s.key("space")
        s.pause(1.0)
        # Taken while the button is held: the whirl clears a hole around the pointer.
        s.point(200, 180)
        s.x.press(1)
        s.pause(1.5)


class Particles(Scene):
    def play(self, s):
        s.point(160, 200)
        s.key("space")
        s.key("space")
        s.pause(1.5)


class Fire(Scene):
    def play(self, s):
        s.point(60, 50)
        s.pause(3.0)        # the flame grows from a cold grid


class Mousefire(Scene):
    def play(self, s):
        # One small block of heat a tick, averaged with its cold neighbours
        # at once: a small flame, which needs a moment still to rise.
        s.point(64, 92)
        s.pause(2.0)


class Fountain(Scene):
    screen = (800, 600)     # so that the full-screen window is the whole screen
    whole_screen = True

    def play(self, s):
        s.point(400, 440)
        for _ in range(3):
            s.key("space")
        s.pause(1.2)


SCENES = {"snowflakes": Snowflakes, "particles": Particles, "fire": Fire,
          "mousefire": Mousefire, "fountain": Fountain}


def scene_for(name):
    return SCENES.get(name, Scene)()


class Stage:
    """One program's window with input helpers in window coordinates."""

    def __init__(self, x, proc, wid):
        self.x, self.proc, self.wid = x, proc, wid
        self.left, self.top, self.w, self.h = x.geometry(wid)

    def point(self, px, py):
        self.x.move(self.left + px, self.top + py)

    def key(self, name):
        self.x.key(name)

    def pause(self, seconds):
        # The program animates meanwhile; stop early if it has ended.
        try:
            self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            pass

    def hold_at(self, button, px, py, seconds):
        self.point(px, py)
        self.x.press(button)
        self.pause(seconds)
        self.x.release(button)

    def sweep(self):
        for i in range(12):
            self.point(self.w * (i + 1) // 14, self.h // 2 + (i % 3 - 1) * self.h // 6)
            self.pause(0.1)


def shoot(program, name, out, output=subprocess.DEVNULL):
    """Runs the program on its own Xvfb, plays its scene, saves a PNG of it
    to out and ends the program with Escape. Gives its exit status, or None
    if Escape did not end it (it is then stopped). The program's standard
    output goes to output (None: this process's own)."""
    scene = scene_for(name)
    with xsession.Xvfb(*scene.screen) as x:
        # Start with the pointer out of the way (a full-screen window has it anyway).
        x.move(scene.screen[0] - 1, scene.screen[1] - 1)
        proc, wid = x.start(program, output=output)
        try:
            stage = Stage(x, proc, wid)
            target = "root" if scene.whole_screen else wid
            # Begin once the program has drawn something.
            xsession.wait_for(lambda: proc.poll() is not None or any(x.capture(target).rgb), 15,
                              f"a picture from {name}", every_s=0.1)
            scene.play(stage)
            x.screenshot(out, target)
            stage.point(stage.w // 2, stage.h // 2)   # keys go to the window under the pointer
            x.key("Escape")
            try:
                return proc.wait(10)
            except subprocess.TimeoutExpired:
                return None
        finally:
            xsession.stop(proc)
