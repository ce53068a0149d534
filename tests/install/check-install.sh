#!/usr/bin/env bash
# Installs the library into a fresh prefix and builds a program against it
# from outside the tree, both ways a student would: with CMake's
# find_package(skorn) (under both names of its target, skorn::skorn and
# skorn::graphics), and with one g++ line through pkg-config. Both
# programs then run headless and must present a frame and end on Escape.
#
#   check-install.sh BUILD_DIR SOURCE_DIR REPLAY
set -euo pipefail
build=$1 src=$2 replay=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null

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
cmake -S "$work/outside" -B "$work/outside/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/outside/build" >/dev/null

PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" \
  sh -c 'g++ -std=c++17 "$0" -o "$1" $(pkg-config --cflags --libs skorn)' "$work/outside/hello.cpp" "$work/outside/hello-pc"

for program in "$work/outside/build/hello" "$work/outside/build/hello2" "$work/outside/hello-pc"; do
  "$replay" --script-text "key escape" --out "$work/frames" --log "$work/log" -- "$program"
  grep -q "frame 1 saved" "$work/log" || { echo "no frame from $program"; cat "$work/log"; exit 1; }
done
echo "installed library builds and runs from outside the tree (CMake and pkg-config)"
