#!/usr/bin/env bash
# Runs the README's recipes, as written, on a clean clone of the tree: the
# packages line (are they all there?), the install without the tests (into a
# DESTDIR, as it would go to /usr/local), the install into a folder of one's
# own with the variables that make pkg-config and find_package find it, a
# program built both ways and checked with skorn-replay, FetchContent, and
# ./run with a file of one's own. Each recipe is the code block after its
# <!-- recipe: NAME --> line in README.md.
#
#   check-readme.sh SOURCE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readme=$src/README.md

# The lines of the code block after the marker of a recipe.
recipe() {
  awk -v name="$1" '
    $0 == "<!-- recipe: " name " -->" { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }
  ' "$readme" | grep . || { echo "README.md has no recipe $1" >&2; exit 1; }
}
step() { echo "== $*"; }

"$(dirname "$0")/copy-tree.sh" "$src" "$work/skorn"
mkdir "$work/home" "$work/mine"
cp "$src/examples/hello.cpp" "$work/mine/hello.cpp"

step "packages: every one of the line is installed"
line=$(recipe packages)
[[ $line == "sudo apt-get install "* ]] || { echo "not an apt-get line: $line"; exit 1; }
if command -v dpkg-query >/dev/null; then
  for p in ${line#sudo apt-get install }; do
    # The SDL over SDL 2 may stand in for the classic one.
    [ "$p" = libsdl1.2-dev ] && pkg-config --exists sdl && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || { echo "$p is not installed"; exit 1; }
  done
fi

# Each recipe runs in a shell of its own, as a user's (stopping at the first
# failure, unset variables allowed), with HOME in the work folder so that
# ~/.local is a fresh one. Its output goes to a log, shown if it fails.
run() {  # folder, script
  if ! (cd "$1" && HOME="$work/home" bash -e -c "$2") >>"$work/recipes.log" 2>&1; then
    echo "failed; its output:"
    tail -n 60 "$work/recipes.log"
    exit 1
  fi
}

step "install without the tests, as root (into a DESTDIR here)"
install=$(recipe install)
[[ $install == *"-DSKORN_TESTS=OFF"* && $install == *"sudo cmake --install build"* ]]
run "$work/skorn" "export DESTDIR='$work/dest'; ${install//sudo /}"
for f in bin/skorn-replay include/skorn/graphics.hpp lib/libskorn.a lib/pkgconfig/skorn.pc lib/cmake/skorn/skornConfig.cmake; do
  [ -e "$work/dest/usr/local/$f" ] || { echo "no /usr/local/$f installed"; exit 1; }
done
# /usr/local/include is searched anyway: not named with -isystem.
grep -qx 'Cflags: -isystem ${includedir}/skorn' "$work/dest/usr/local/lib/pkgconfig/skorn.pc" ||
  { echo "the pkg-config file for /usr/local:"; cat "$work/dest/usr/local/lib/pkgconfig/skorn.pc"; exit 1; }
if [ -n "$(find "$work/skorn/build" -path '*/tests/*' -name '*_test' -type f -print -quit)" ]; then
  echo "tests were built"; exit 1
fi

step "install into a folder of one's own, found by pkg-config, find_package and the shell"
run "$work/skorn" "$(recipe prefix)"
[ -x "$work/home/.local/bin/skorn-replay" ] || { echo "nothing in ~/.local"; exit 1; }
env_recipe=$(recipe prefix-env)
cat >"$work/mine/CMakeLists.txt" < <(recipe find_package)
printf 'tick 10\nkey escape\n' >"$work/mine/game.txt"
run "$work/mine" "path_before=\$PATH
$env_recipe
$(recipe pkg-config)
# CMake also looks beside the PATH's folders: CMAKE_PREFIX_PATH alone must do.
PATH=\$path_before cmake -S . -B build >/dev/null && cmake --build build >/dev/null
[ \"\$(command -v skorn-replay)\" = \"\$HOME/.local/bin/skorn-replay\" ]
skorn-replay --script-text 'key escape' --out cmake-frames -- build/hello
ls cmake-frames/frame-*.bmp >/dev/null
# The replay recipe: the second line compares with what the first one saved.
ln -s hello student
$(recipe replay | head -n 1)
cp \"\$(ls frames/frame-*.bmp | tail -n 1)\" expected.bmp
$(recipe replay | tail -n +2)"

step "FetchContent"
mkdir "$work/fetch"
cp "$src/examples/hello.cpp" "$work/fetch/hello.cpp"
recipe fetchcontent | sed "s|/path/to/skorn|file://$work/skorn|" >"$work/fetch/CMakeLists.txt"
run "$work/fetch" "cmake -S . -B build >/dev/null && cmake --build build >/dev/null
$work/skorn/build/tools/replay/replay --script-text 'key escape' --out frames -- build/hello"

step "./run with a file of one's own"
own=$(recipe run | grep 'mine.cpp')
# mine.cpp loads the picture beside it (its status says whether it could),
# while ./run is called from elsewhere.
cp "$src/tests/web/sprite/loads-a-sprite.cpp" "$work/mine/mine.cpp"
cp "$src/tests/web/sprite/sprite.bmp" "$work/mine/"
# A file that is not there: one line, status 2.
status=0
(cd "$work/skorn" && ./run "$work/mine/nothere.cpp") >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/err")" = "run: no file $work/mine/nothere.cpp" ] ||
  { echo "./run with a missing file: status $status"; cat "$work/err"; exit 1; }
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwininfo >/dev/null &&
   command -v import >/dev/null && command -v python3 >/dev/null; then
  : >"$work/recipes.log"
  run "$work/skorn" "unset DISPLAY; ${own//path\/to\/mine.cpp/$work/mine/mine.cpp}"
  grep -q "the program ended on Escape with status 0" "$work/recipes.log" || { cat "$work/recipes.log"; exit 1; }
  [ -s "$work/skorn/build-run/own/mine.png" ] || { echo "no screenshot of mine"; exit 1; }
else
  echo "(no Xvfb, xdotool or ImageMagick: ./run mine.cpp left out)"
fi
echo "every recipe of the README works on a clean clone"
