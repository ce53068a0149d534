#!/usr/bin/env bash
# ./run with a file of one's own whose path CMake would take apart (a ; splits
# a list, \ and ${ are its syntax): refused in one line, before anything is
# installed or built.
#
#   check-run-names.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
while IFS='|' read -r name bad; do
  printf 'int main() { return 0; }\n' >"$work/$name"
  status=0
  err=$(cd "$work" && "$src/run" "$name" 2>&1 >/dev/null) || status=$?
  want="run: $name: a name with $bad in its path cannot be built; rename the file (or its folder)"
  if [ "$status" != 2 ] || [ "$err" != "$want" ]; then
    echo "FAIL: ./run '$name': status $status, said: $err"
    failed=1
  fi
done <<'TABLE'
a;b.cpp|;
a\b.cpp|\
a${x}b.cpp|${
TABLE
exit $failed
