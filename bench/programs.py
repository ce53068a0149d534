#!/usr/bin/env python3
"""The five demo programs' cost per frame, through the replay tool.

    bench/programs.py BUILD_DIR [--quick] [--instructions] [--only NAME]

Each program runs headless from a script: Space presses to multiply its
objects, then ticks of its own timer, then Escape. The cost of a frame is the
difference in CPU time (user + system, of the program and the launcher)
between a run with many ticks and one with few, divided by the difference in
ticks, so that start-up, the presses and the exit cancel out. Each pair is run
three times and the median kept.

Prints Markdown: per program and object count the cost per frame and per
object, the share of the timer period one frame takes on one core, and the
largest object count that still fits the period (from a straight line between
the two measured counts around it). --instructions adds callgrind's instruction count per
frame at each program's own size, which does not depend on the load.
--quick stops at 100 times the objects.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

# name: (timer period in ms, objects at the start, objects a Space adds, script before the ticks)
PROGRAMS = {
    "fire": (10, None, None, ""),
    "mousefire": (10, None, None, "move 65 90"),
    "fountain": (40, 100, 100, ""),
    "particles": (20, 100, 100, ""),
    "snowflakes": (80, 1000, 500, ""),
}
MULTIPLES = [1, 10, 100, 1000, 10000]


def run(build, name, script, wrap=None):
    """CPU seconds of one scripted run of the program."""
    replay = os.path.join(build, "tools", "replay", "replay")
    exe = os.path.join(build, "demos", name, name)
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        cmd = [replay, "--frames", "none", "--timeout", "0"]
        if wrap:
            cmd += ["--wrap", wrap]
        cmd += [path, "--", exe]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    finally:
        os.unlink(path)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def script(presses, prelude, ticks):
    lines = [prelude] if prelude else []
    lines += ["key space"] * presses
    lines += ["tick %d" % ticks] if ticks else []
    lines += ["key escape"]
    return "\n".join(lines) + "\n"


def frame_cost(build, name, presses, prelude, guess):
    """Seconds of CPU per frame; `guess` (seconds) sizes the runs so that the
    frames take about two seconds and outweigh the noise of the start-up."""
    frames = max(4, min(20000, int(2.0 / max(guess, 1e-6))))
    costs = []
    for _ in range(3):
        hi = run(build, name, script(presses, prelude, 1 + frames))
        lo = run(build, name, script(presses, prelude, 1))
        costs.append(max(hi - lo, 0.0) / frames)
    return sorted(costs)[1]


def instructions_per_frame(build, name, prelude):
    """callgrind's count of instructions per frame at the program's own size."""
    counts = []
    for ticks in (10, 60):
        with tempfile.TemporaryDirectory() as out:
            wrap = "valgrind --tool=callgrind --callgrind-out-file=%s/cg.%%p" % out
            run(build, name, script(0, prelude, ticks), wrap)
            total = 0
            for fn in os.listdir(out):
                for line in open(os.path.join(out, fn), encoding="utf-8", errors="replace"):
                    if line.startswith("summary:") or line.startswith("totals:"):
                        total = max(total, int(line.split()[1]))
                        break
            counts.append(total)
    return (counts[1] - counts[0]) / 50.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build")
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--instructions", action="store_true")
    ap.add_argument("--only")
    args = ap.parse_args()
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")

    print("| program | objects | ms per frame | ns per object | share of the period | period |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    fits = []
    for name, (period, base, per_press, prelude) in PROGRAMS.items():
        if args.only and name != args.only:
            continue
        multiples = [1] if base is None else [m for m in MULTIPLES if not args.quick or m <= 100]
        guess = 0.0005
        points = []
        for m in multiples:
            presses = 0 if base is None else (m - 1) * base // per_press
            objects = None if base is None else base + presses * per_press
            cost = frame_cost(args.build, name, presses, prelude, guess)
            guess = cost * 10
            points.append((objects, cost))
            per_object = "" if objects is None else "%.1f" % (cost / objects * 1e9)
            print("| %s | %s | %.3f | %s | %.2f %% | %d ms |" % (
                name, "own size" if objects is None else "{:,}".format(objects), cost * 1e3, per_object,
                cost * 1e3 / period * 100, period))
            sys.stdout.flush()
        if base is not None and len(points) >= 2:
            # A straight line between the two measured counts around the
            # period (or the two largest, when all fit): the cost per object
            # grows once the objects outgrow the caches, so the line is drawn
            # where the answer lies.
            i = next((k for k, (_, c) in enumerate(points) if c * 1e3 > period), len(points) - 1)
            (n1, c1), (n2, c2) = points[max(i - 1, 0)], points[max(i, 1)]
            slope = (c2 - c1) / (n2 - n1)
            fixed = c1 - slope * n1
            fits.append((name, period, slope, fixed, int((period / 1e3 - fixed) / slope) if slope > 0 else None))
    if fits:
        print()
        print("| program | period | ns per object (slope) | fixed ms per frame | largest count within the period |")
        print("| --- | ---: | ---: | ---: | ---: |")
        for name, period, slope, fixed, most in fits:
            print("| %s | %d ms | %.1f | %.3f | %s |" % (name, period, slope * 1e9, fixed * 1e3,
                                                      "{:,}".format(most) if most else "–"))
    if args.instructions:
        print()
        print("| program | instructions per frame (own size, callgrind) |")
        print("| --- | ---: |")
        for name, (period, base, per_press, prelude) in PROGRAMS.items():
            if args.only and name != args.only:
                continue
            print("| %s | %s |" % (name, "{:,.0f}".format(instructions_per_frame(args.build, name, prelude))))
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
