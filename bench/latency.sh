#!/usr/bin/env bash
# The delay from an event to `gin >> ev`, and the CPU time of waiting, for two
# builds of the library side by side (each mode runs the one, then the other):
#
#   bench/latency.sh BEFORE_BUILD AFTER_BUILD [N]
#
# Each build folder holds a configured build of the library (its
# libgraphics/libskorn.a); bench/latency.cpp is compiled against each, with
# the SDL that pkg-config finds (source run-tests' use_compat_sdl first for
# SDL 1.2 over SDL 2). N events per measure (default 1000): ticks of a 10 ms
# timer under the dummy driver, then ticks, key presses and pointer motion in a
# window on an Xvfb of its own; then 10 idle seconds under each driver; then
# how many ticks 2 s of a 16 ms timer and of 60 frames a second give, and
# how late each comes after its millisecond began, under each driver.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
before=$(cd "$1" && pwd) after=$(cd "$2" && pwd) n=${3:-1000}
tmp=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

for side in before after; do
  dir=${!side}
  # The header of the tree the build was configured from (an older tree keeps
  # it in libgraphics/ itself).
  src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$dir/CMakeCache.txt")
  include=$src/libgraphics/include/skorn
  [ -f "$include/graphics.hpp" ] || include=$src/libgraphics
  g++ -std=c++17 -O2 -Wall -Wextra "$here/latency.cpp" -I"$include" \
      "$dir/libgraphics/libskorn.a" $(pkg-config --cflags --libs sdl) -lX11 -ldl -pthread -o "$tmp/$side"
done

# An X server of its own, on the display number it picks.
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp -noreset -ac 5>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
display=:$(cat "$tmp/display")

run() {  # DRIVER MODE N [PERIOD]
  for side in before after; do
    printf '%-6s %-5s ' "$side" "$1"
    if [ "$1" = x11 ]; then
      DISPLAY=$display SDL_VIDEODRIVER=x11 "$tmp/$side" "${@:2}"
    else
      SDL_VIDEODRIVER=dummy "$tmp/$side" "${@:2}"
    fi
  done
}

run dummy ticks "$n"
run x11 ticks "$n"
run x11 keys "$n"
run x11 motion "$n"
run dummy idle 10
run x11 idle 10
for driver in dummy x11; do
  run $driver rate 2 16
  run $driver rate 2 f60
done
