#!/usr/bin/env bash
# misuse.sh CXX INCLUDE_DIR - compiles small programs that put something
# other than a manipulator after << on a canvas (a string, a number,
# std::endl) and checks that the compiler stops with one short message naming
# what to write instead; and that right uses still compile without a warning.
set -uo pipefail
cxx=$1 include=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# At most this many lines of the compiler's for one mistake (g++ gives 7,
# clang++ 8; before, g++ gave 15 for a string and 128 for std::endl).
max_lines=10

compile() {  # statements -> $work/out, status in $status
  printf '#include <iostream>\n#include <string>\n#include "graphics.hpp"\nusing namespace skorn;\nint main() {\n%s\n}\n' \
    "$1" >"$work/t.cpp"
  "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -fsyntax-only -I"$include" "$work/t.cpp" >"$work/out" 2>&1
  status=$?
}

# statements | what the message must say
while IFS='|' read -r code says; do
  compile "$code"
  lines=$(wc -l <"$work/out")
  if [ "$status" = 0 ] || ! grep -qF -- "$says" "$work/out" || ((lines > max_lines)); then
    echo "FAIL: $code  (status $status, $lines lines, wanted a message with: $says)"
    head -n 20 "$work/out"
    failed=1
  fi
done <<'CASES'
gout << "hello";|only manipulators go after << on a canvas: write words with text(
gout << std::string("hello");|only manipulators go after << on a canvas: write words with text(
gout << 42;|a number with text(n)
gout << 1.5 << refresh;|a number with text(n)
canvas c(8, 8); c << 'x';|only manipulators go after << on a canvas: write words with text(
gout << move_to(1, 1) << "hello" << refresh;|only manipulators go after << on a canvas: write words with text(
gout << std::endl;|show what is drawn with refresh (gout << refresh)
gout << text("hi") << std::flush;|show what is drawn with refresh (gout << refresh)
CASES

# Right uses compile cleanly: manipulators, dot and refresh, a learner's own
# manipulator and a lambda, next to std's own << on a stream.
compile 'struct mine { void operator()(canvas& c) const { c << dot; } };
gout << text("hello") << text(std::to_string(42)) << text('"'"'x'"'"') << move_to(1, 1) << color(1, 2, 3)
     << dot << mine{} << [](canvas& c) { c << dot; } << refresh;
std::cout << "hello" << std::endl;'
if [ "$status" != 0 ] || [ -s "$work/out" ]; then
  echo "FAIL: right uses do not compile cleanly"
  cat "$work/out"
  failed=1
fi
((failed)) || echo "ok: $("$cxx" --version | head -n 1)"
exit "$failed"
