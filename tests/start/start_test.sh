#!/usr/bin/env bash
# start_test.sh CASE PROGRAM - runs PROGRAM (start_window) where SDL cannot
# start, and checks that it ends with status 1 and one line on standard error
# naming SDL's reason and what to do, having drawn nothing anywhere; and that
# a driver that shows no window (text-mode, offscreen) is taken only when
# SDL_VIDEODRIVER names it.
#
#   no_display     neither DISPLAY nor SDL_VIDEODRIVER set
#   no_server      DISPLAY names a display where no X server runs
#   refused        an X server that refuses the program (it has no cookie);
#                  with the cookie the same server gives a window
#   named_driver   SDL_VIDEODRIVER names a driver: dummy, aalib, caca
set -uo pipefail
case=$1 program=$2
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- stdout"; head -c 2000 "$work/out" | cat -v; echo
  echo "--- stderr"; head -c 2000 "$work/err" | cat -v
  exit 1
}

# Runs the program with the environment given (after env -u DISPLAY -u
# SDL_VIDEODRIVER); its status in $status, its output in $work/out and err.
# TERM is set so that a text-mode driver could start if it were taken.
run() {
  env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY TERM=xterm "$@" timeout 20 "$program" \
    </dev/null >"$work/out" 2>"$work/err"
  status=$?
}

# The start failed as it should: status 1, nothing drawn, and the library's
# one line last on standard error (SDL or Xlib may say something before it).
refused_with() {  # what-the-line-says...
  [ "$status" = 1 ] || fail "status $status, not 1"
  [ ! -s "$work/out" ] || fail "something was drawn on standard output"
  ! grep -q '^driver' "$work/err" || fail "a driver started"
  [ "$(grep -c '^skorn:' "$work/err")" = 1 ] || fail "not one line from the library"
  local line; line=$(tail -n 1 "$work/err")
  [[ $line == skorn:* ]] || fail "the library's line is not the last"
  for part in "$@"; do
    [[ $line == *"$part"* ]] || fail "the line does not say '$part'"
  done
}

started_with() {  # driver
  [ "$status" = 0 ] || fail "status $status, not 0"
  grep -q "^driver $1\$" "$work/err" || fail "driver $1 did not start"
  ! grep -q '^skorn:' "$work/err" || fail "a line from the library"
}

# A display number nothing listens on.
free_display() {
  local n
  for ((n = 4700; n < 4800; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo ":$n"; return; }
  done
  exit 77
}

case $case in
  no_display)
    run
    refused_with "skorn: SDL cannot start: " "(DISPLAY is not set)" "set DISPLAY" "SDL_VIDEODRIVER=dummy"
    ;;
  no_server)
    display=$(free_display)
    run DISPLAY="$display"
    refused_with "skorn: SDL cannot start: " "(on DISPLAY=$display)" "SDL_VIDEODRIVER=dummy"
    ;;
  refused)
    command -v Xvfb >/dev/null && command -v xauth >/dev/null || { echo "no Xvfb or xauth"; exit 77; }
    # The server knows one cookie; a client without it is refused.
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    xauth -q -f "$work/cookie" add :0 . "$cookie" 2>/dev/null
    : >"$work/none"
    for attempt in 1 2 3; do
      Xvfb -displayfd 3 -auth "$work/cookie" -nolisten tcp -noreset -screen 0 320x240x24 \
        3>"$work/display" >/dev/null 2>&1 &
      xvfb=$!
      for ((i = 0; i < 150; i++)); do
        grep -q . "$work/display" 2>/dev/null && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
      done
      grep -q . "$work/display" && break
      kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=
    done
    [ -n "$xvfb" ] || { echo "Xvfb did not start"; exit 1; }
    display=:$(head -n 1 "$work/display")
    # libX11 keeps a few bytes of a connection for good (strdup), which
    # LeakSanitizer would report against a program built with it.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    xauth -q -f "$work/cookie" add "$display" . "$cookie" 2>/dev/null
    # With the cookie: a window (a new connection to Xvfb is dropped now and
    # then, so a few tries).
    for attempt in 1 2 3 4 5; do
      run DISPLAY="$display" XAUTHORITY="$work/cookie"
      [ "$status" = 0 ] && break
      sleep 0.2
    done
    started_with x11
    run DISPLAY="$display" XAUTHORITY="$work/none"
    refused_with "skorn: SDL cannot start: " "(on DISPLAY=$display)" "SDL_VIDEODRIVER=dummy"
    ;;
  named_driver)
    run SDL_VIDEODRIVER=dummy
    started_with dummy
    # Debian's SDL 1.2.15 has the text-mode driver caca and not aalib; SDL
    # 1.2 over SDL 2 (1.2.50 on) has neither.
    patch=$(SDL_VIDEODRIVER=dummy "$program" --sdl-patch)
    run SDL_VIDEODRIVER=aalib
    refused_with "skorn: SDL cannot start its video driver \"aalib\" (named in SDL_VIDEODRIVER): " "dummy"
    run SDL_VIDEODRIVER=caca
    if ((patch < 50)); then started_with caca
    else refused_with "skorn: SDL cannot start its video driver \"caca\" (named in SDL_VIDEODRIVER): "; fi
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
echo "ok: $case"
