#!/usr/bin/env bash
# Installs the library into a fresh prefix and builds a program against it
# from outside the tree, both ways a student would: with CMake's
# find_package(skorn) (under both names of its target, skorn::skorn and
# skorn::graphics), and with one g++ line through pkg-config, each under
# strict warnings made errors, which the library's header must not set off.
# The programs then run headless through the installed skorn-replay, found
# on the PATH, and must present a frame and end on Escape; the installed
# skorn-grade grades the example class. Also: a prefix
# that cannot be written is refused with one line, and a pkg-config file
# installed deeper (lib/x86_64-linux-gnu/pkgconfig) still finds the prefix.
#
#   check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
strict="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Werror"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
export PATH="$work/prefix/bin:$PATH"
[ "$(command -v skorn-replay)" = "$work/prefix/bin/skorn-replay" ] || { echo "skorn-replay is not on the PATH"; exit 1; }

mkdir "$work/outside"
cp "$src/examples/hello.cpp" "$work/outside/hello.cpp"
# The same lesson, written with the installed folder's name.
sed 's|#include "graphics.hpp"|#include <skorn/graphics.hpp>|' "$src/examples/hello.cpp" > "$work/outside/hello2.cpp"
grep -q '<skorn/graphics.hpp>' "$work/outside/hello2.cpp"
cat > "$work/outside/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(outside CXX)
find_package(skorn REQUIRED)
add_executable(hello hello.cpp)
target_link_libraries(hello PRIVATE skorn::skorn)
add_executable(hello2 hello2.cpp)
target_link_libraries(hello2 PRIVATE skorn::graphics)
CMAKE
cmake -S "$work/outside" -B "$work/outside/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  "-DCMAKE_CXX_FLAGS=$strict" >/dev/null
cmake --build "$work/outside/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
for file in hello hello2; do
  # shellcheck disable=SC2046,SC2086
  g++ -std=c++17 $strict "$work/outside/$file.cpp" -o "$work/outside/$file-pc" $(pkg-config --cflags --libs skorn)
done

for program in "$work"/outside/build/hello "$work"/outside/build/hello2 "$work"/outside/hello-pc "$work"/outside/hello2-pc; do
  (cd "$work" && skorn-replay --script-text "key escape" --out "$work/frames" --log "$work/log" -- "$program")
  grep -q "frame 1 saved" "$work/log" || { echo "no frame from $program"; cat "$work/log"; exit 1; }
done
# Read whole, not piped into grep -q: grep's early exit would end the
# launcher by SIGPIPE, which pipefail reports as a failure now and then.
help=$(skorn-replay --help)
grep -q "^usage: skorn-replay " <<<"$help" || { echo "skorn-replay --help does not name itself"; exit 1; }

# The grading kit beside skorn-replay: it builds through the installed
# pkg-config file, which it finds on its own, and grades the example class
# to the example's table.
[ "$(command -v skorn-grade)" = "$work/prefix/bin/skorn-grade" ] || { echo "skorn-grade is not on the PATH"; exit 1; }
(cd "$src/examples/grading" && env -u PKG_CONFIG_PATH LC_ALL=C skorn-grade --solution solution.cpp \
   --script paddle.txt --out "$work/grading" students >/dev/null)
diff -u "$src/examples/grading/expected-grades.tsv" "$work/grading/grades.tsv"

# A prefix that cannot be written (a file stands where its folder would be):
# one line saying so, a failure, and nothing installed.
touch "$work/file"
if cmake --install "$build" --prefix "$work/file/prefix" >"$work/out" 2>"$work/err"; then
  echo "an install into $work/file/prefix succeeded"; exit 1
fi
[ "$(grep -c 'skorn: cannot write in' "$work/err")" = 1 ] &&
  grep -qF "skorn: cannot write in $work/file/prefix: install as root (with sudo), or into a folder of your own with --prefix ~/.local" "$work/err" ||
  { echo "no clear line for a prefix that cannot be written:"; cat "$work/err"; exit 1; }
[ "$(grep -c . "$work/err")" -le 2 ] || { echo "more than CMake's line and ours:"; cat "$work/err"; exit 1; }

# The library alone, with its pkg-config file installed one folder deeper, as
# Debian's multiarch library folders have it.
cmake -S "$src" -B "$work/deep" -DSKORN_INSTALL=ON -DSKORN_DEMOS=OFF -DSKORN_EXAMPLES=OFF -DSKORN_TOOLS=OFF \
  -DSKORN_TESTS=OFF -DSKORN_BENCH=OFF -DCMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu >/dev/null
cmake --build "$work/deep" --target skorn >/dev/null
cmake --install "$work/deep" --prefix "$work/deep-prefix" >/dev/null
includedir=$(PKG_CONFIG_PATH="$work/deep-prefix/lib/x86_64-linux-gnu/pkgconfig" pkg-config --variable=includedir skorn)
[ "$(cd "$includedir" && pwd -P)" = "$(cd "$work/deep-prefix/include" && pwd -P)" ] ||
  { echo "the deeper pkg-config file gives the include folder $includedir"; exit 1; }
PKG_CONFIG_PATH="$work/deep-prefix/lib/x86_64-linux-gnu/pkgconfig" \
  sh -c 'g++ -std=c++17 "$0" -o "$1" $(pkg-config --cflags --libs skorn)' "$work/outside/hello2.cpp" "$work/deep-hello"
echo "installed library builds and runs from outside the tree (CMake and pkg-config, strict warnings), through skorn-replay and skorn-grade"
