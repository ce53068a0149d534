#!/usr/bin/env bash
# Whether the window's refresh takes X's shared-memory path (MIT-SHM), and
# what that path is worth: the same 800 x 600 refresh timed under a virtual X
# server with the extension and under one started without it (SDL 1.2 then
# falls back to sending the picture through the X connection).
#
#   bench/refresh-check.sh BUILD_DIR [REFRESHES]
set -euo pipefail
build=${1:?usage: bench/refresh-check.sh BUILD_DIR [REFRESHES]}
n=${2:-300}
exe=$build/bench/skorn_bench

free_display() {
    local d=90
    while [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ]; do d=$((d + 1)); done
    echo $d
}

# Runs the refresh timing under a fresh server; extra arguments go to Xvfb.
timed_under_xvfb() {
    local d pid info=""
    d=$(free_display)
    Xvfb :$d -screen 0 1024x768x24 -nolisten tcp -noreset "$@" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do info=$(xdpyinfo -display :$d 2>/dev/null) && break; sleep 0.1; done
    if grep -qx "  *MIT-SHM" <<<"$info"; then echo "server :$d offers MIT-SHM" >&2
    else echo "server :$d has no MIT-SHM" >&2; fi
    DISPLAY=:$d SDL_VIDEODRIVER=x11 "$exe" --refresh "$n" || true
    kill $pid
    wait $pid 2>/dev/null || true
    # The next server may take the same number only once this one is gone.
    for _ in $(seq 50); do [ -e /tmp/.X$d-lock ] || break; sleep 0.1; done
}

with=$(timed_under_xvfb)
without=$(timed_under_xvfb -extension MIT-SHM)
echo "with MIT-SHM:    $with"
echo "without MIT-SHM: $without"
us() { sed -n 's/.*median \([0-9.]*\) us.*/\1/p' <<<"$1"; }
awk -v a="$(us "$with")" -v b="$(us "$without")" \
    'BEGIN { if (a > 0) printf "refresh without shared memory takes %.1f times as long\n", b / a }'
