#!/usr/bin/env python3
"""Instructions per operation of each benchmark kernel, counted by callgrind.

    bench/counts.py BUILD_DIR [CASE-SUBSTRING...]

Runs `skorn_bench --count` under valgrind's callgrind: the program runs each
kernel once to warm up, then once between a zero and a dump mark. The count
is of the main thread alone, so it does not depend on the machine's load.
Prints a Markdown table: instructions per operation for the library (for a
gap/ case: the SDL function), the other side, and their ratio.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip())
        return 2
    build = sys.argv[1]
    wanted = sys.argv[2:]
    exe = os.path.join(build, "bench", "skorn_bench")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    with tempfile.TemporaryDirectory() as out:
        prefix = os.path.join(out, "cg.out")
        subprocess.run(
            ["valgrind", "--tool=callgrind", "--collect-atstart=yes", "--separate-threads=yes",
             "--callgrind-out-file=" + prefix, exe, "--count"],
            env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        counts = {}
        for path in glob.glob(prefix + "*"):
            # Only the main thread's dumps: the file name ends in -01.
            if not re.search(r"-01$", path):
                continue
            text = open(path, encoding="utf-8", errors="replace").read()
            trigger = re.search(r"^desc: Trigger: Client Request: (.*)$", text, re.M)
            total = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
            if not trigger or not total:
                continue
            name, peer, side, ops = trigger.group(1).split("|")
            counts.setdefault((name, peer), {})[side] = int(total.group(1)) / float(ops)
    print("| case | against | library instr/op | other instr/op | ratio |")
    print("| --- | --- | ---: | ---: | ---: |")
    for (name, peer), sides in sorted(counts.items()):
        if wanted and not any(w in name for w in wanted):
            continue
        lib, other = sides.get("lib", 0), sides.get("peer", 0)
        ratio = f"{lib / other:.2f}" if other else "–"
        print(f"| {name} | {peer} | {lib:,.1f} | {other:,.1f} | {ratio} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
