#!/usr/bin/env bash
# The one list of the programs (demos/programs.txt) and of the lessons
# (examples/lessons.txt) against what the tree holds and says: each name
# once, each with its source and each source listed, the README's run
# recipe naming them in the lists' order, and ./run offering them in that
# order for a name it does not know (before installing anything).
#
#   check-lists.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
failed=0
fail() { echo "FAIL: $*"; failed=1; }
names() { grep -v -e '^#' -e '^$' "$1"; }

programs=$(names "$src/demos/programs.txt")
lessons=$(names "$src/examples/lessons.txt")
for list in programs lessons; do
  dup=$(sort <<<"${!list}" | uniq -d)
  [ -z "$dup" ] || fail "$list listed twice: $dup"
done
for p in $programs; do [ -f "$src/demos/$p/main.cpp" ] || fail "program $p has no demos/$p/main.cpp"; done
for l in $lessons; do [ -f "$src/examples/$l.cpp" ] || fail "lesson $l has no examples/$l.cpp"; done
for dir in "$src"/demos/*/; do
  p=$(basename "$dir")
  grep -qx "$p" <<<"$programs" || fail "demos/$p is not in demos/programs.txt"
done
for file in "$src"/examples/*.cpp; do
  l=$(basename "$file" .cpp)
  grep -qx "$l" <<<"$lessons" || fail "examples/$l.cpp is not in examples/lessons.txt"
done

# The README's recipe: "./run FIRST  # or REST, ..." and "... the lessons: ALL".
recipe=$(sed -n '/<!-- recipe: run -->/,/^```$/p' "$src/README.md")
first=$(head -n 1 <<<"$programs")
want="./run $first $(tail -n +2 <<<"$programs" | paste -sd, | sed 's/,/, /g')"
got=$(grep -m1 "^./run $first " <<<"$recipe" | sed 's/  *# or / /')
[ "$got" = "$want" ] || fail "README's run recipe: '$got', the list gives '$want'"
want="one of the lessons: $(paste -sd, <<<"$lessons" | sed 's/,/, /g')"
grep -qF "# or $want" <<<"$recipe" || fail "README's run recipe does not say: $want"

err=$(cd "$src" && ./run no-such-program 2>&1 >/dev/null)
want="run: no program called 'no-such-program'; try one of: $(echo $programs $lessons), or a file of your own (./run mine.cpp)"
[ "$err" = "$want" ] || fail "./run with an unknown name said: $err"
exit $failed
