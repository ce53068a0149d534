#!/usr/bin/env bash
# ./run without a display, on a clean clone: the compiler's warnings show
# when the build succeeds (a program of one's own and a lesson), again on a
# run that compiles nothing, and no more once the source is mended, while a
# clean build stays quiet; what the program writes to standard output and
# standard error shows too.
#
#   check-run-output.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
for tool in Xvfb xdotool xwininfo import python3; do
  command -v "$tool" >/dev/null || { echo "no $tool: ./run without a display cannot be checked"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/copy-tree.sh" "$src" "$work/skorn"
mkdir "$work/mine"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A program of one's own that says something on both streams; its text has
# the escape that eats the letters after it.
mine() {  # TEXT
  cat >"$work/mine/mine.cpp" <<EOF
#include <cstdio>
#include "graphics.hpp"
using namespace skorn;
int main() {
    gout.open(120, 80);
    gout << move_to(10, 40) << text("$1") << refresh;
    std::printf("said on stdout\n");
    std::fprintf(stderr, "said on stderr\n");
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {}
}
EOF
}

# Runs ./run ARG from the clone without a display: its status, and its
# output in $work/out and $work/err.
run() {
  status=0
  (cd "$work/skorn" && env -u DISPLAY ./run "$1") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || { fail "./run $1: status $status"; cat "$work/out" "$work/err"; }
}
has() { grep -qF -- "$2" "$work/$1"; }
warned() {  # WHAT WARNING
  has err "$2" && has err "run: $1 built with the compiler's warnings above; it runs all the same"
}
compiler_quiet() { ! grep -qE 'warning|built with' "$work/err"; }

mine '\xe1bra'
run "$work/mine/mine.cpp"
warned "$work/mine/mine.cpp" "warning: hex escape sequence out of range" || { fail "no warning for mine.cpp"; cat "$work/err"; }
has out "said on stdout" || fail "the program's standard output is not shown: $(cat "$work/out")"
has err "said on stderr" || fail "the program's standard error is not shown: $(cat "$work/err")"
has out "the program ended on Escape with status 0" || fail "the run did not end on Escape: $(cat "$work/out")"

run "$work/mine/mine.cpp"  # nothing to compile: the warning is shown again
warned "$work/mine/mine.cpp" "warning: hex escape sequence out of range" || fail "the warning is gone on the second run"

mine 'mended'
run "$work/mine/mine.cpp"
compiler_quiet || { fail "mended mine.cpp still warns"; cat "$work/err"; }
[ "$(cat "$work/err")" = "said on stderr" ] || { fail "more than the program's own on standard error"; cat "$work/err"; }

# A lesson: quiet as it is, its warning shown once it has one.
run hello
[ ! -s "$work/err" ] || { fail "./run hello wrote on standard error"; cat "$work/err"; }
sed -i 's/^int main() {$/int main() {\n    int never_used = 0;/' "$work/skorn/examples/hello.cpp"
grep -q never_used "$work/skorn/examples/hello.cpp" || fail "hello.cpp's main was not found to change"
run hello
warned hello "unused variable" || { fail "no warning for the lesson"; cat "$work/err"; }
exit $failed
