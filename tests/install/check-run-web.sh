#!/usr/bin/env bash
# Two ./run --web at once, on a clean clone: both build (taking turns on the
# build folder), each serves its own page on a port of its own, and each
# port serves the page of the folder it names; a port named that another
# server holds is refused in one line, as is a port that is no number.
#
#   check-run-web.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
command -v emcc >/dev/null || { echo "no emscripten: ./run --web cannot be checked"; exit 77; }
command -v python3 >/dev/null || { echo "no python3: ./run --web cannot serve"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
"$(dirname "$0")/copy-tree.sh" "$src" "$work/skorn"
mkdir "$work/mine"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Two programs whose pages differ (their colours).
for name in red blue; do
  colour=$([ $name = red ] && echo "255, 0, 0" || echo "0, 0, 255")
  cat >"$work/mine/$name.cpp" <<EOF
#include "graphics.hpp"
using namespace skorn;
int main() {
    gout.open(60, 40);
    gout << clear($colour) << refresh;
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {}
}
EOF
done

serve() {  # NAME ARGS...: starts ./run --web in the background, its output in $work/NAME.out
  local name=$1
  shift
  (cd "$work/skorn" && exec env -u DISPLAY ./run --web "$@") >"$work/$name.out" 2>&1 &
  pids+=($!)
}
# The line a run gives once its server listens, while the run lasts (the
# builds take minutes).
address() {  # NAME PID
  local line
  for _ in $(seq 1200); do
    line=$(grep -m1 ' served at http' "$work/$1.out")
    [ -n "$line" ] && kill -0 "$2" 2>/dev/null && { echo "$line"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

serve red "$work/mine/red.cpp"
serve blue "$work/mine/blue.cpp"
red=$(address red "${pids[0]}") || { fail "red was not served"; cat "$work/red.out"; exit 1; }
blue=$(address blue "${pids[1]}") || { fail "blue was not served"; cat "$work/blue.out"; exit 1; }
url() { sed -E 's/.* served at (http[^ ]*) .*/\1/' <<<"$1"; }
folder() { sed -E 's/.* is a page in (.*)\/, served at .*/\1/' <<<"$1"; }
[ "$(url "$red")" != "$(url "$blue")" ] || fail "both are served at $(url "$red")"
# Each port serves the page of the folder its line names, and the pages differ.
for line in "$red" "$blue"; do
  python3 - "$(url "$line")index.wasm" "$(folder "$line")/index.wasm" <<'PY' || fail "$(url "$line") does not serve $(folder "$line")"
import sys, urllib.request
served = urllib.request.urlopen(sys.argv[1], timeout=10).read()
sys.exit(0 if served == open(sys.argv[2], "rb").read() else 1)
PY
done
cmp -s "$(folder "$red")/index.wasm" "$(folder "$blue")/index.wasm" && fail "the two pages are the same"

# A port named that red's server holds: one line, status 1.
port=$(url "$red" | sed -E 's/.*:([0-9]+)\/$/\1/')
status=0
(cd "$work/skorn" && env -u DISPLAY ./run --web "$work/mine/blue.cpp" "$port") >"$work/out" 2>&1 || status=$?
[ "$status" = 1 ] && grep -qx "run: port $port in use (another ./run --web?); name a free one: ./run --web NAME PORT" "$work/out" ||
  { fail "a held port: status $status"; cat "$work/out"; }
status=0
(cd "$work/skorn" && ./run --web "$work/mine/blue.cpp" http) >"$work/out" 2>&1 || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/out")" = "run: http is not a port (a number from 1 to 65535)" ] ||
  { fail "a port that is no number: status $status"; cat "$work/out"; }
exit $failed
