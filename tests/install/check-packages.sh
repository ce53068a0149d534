#!/usr/bin/env bash
# Checks tools/install-packages, which run, run-tests and tools/web/build
# install what they need with, against stand-ins for id, sudo, dpkg-query and
# apt-get: apt-get as it is for root (a machine without sudo works), through
# sudo for anyone else, one clear line and no attempt when neither can
# install, and nothing at all (no sudo either) when nothing is missing.
#
#   check-packages.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A PATH of stand-ins and the few real tools the script uses; no real sudo
# or apt-get can be reached from it.
mkdir "$work/real" "$work/stub"
for tool in bash env grep cat; do ln -s "$(command -v "$tool")" "$work/real/$tool"; done
cat >"$work/stub/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
cat >"$work/stub/dpkg-query" <<'STUB'
#!/bin/sh
# dpkg-query -W -f=... PACKAGE: installed when listed in $FAKE_INSTALLED
for p in $FAKE_INSTALLED; do [ "$p" = "$3" ] && { echo "install ok installed"; exit 0; }; done
exit 1
STUB
cat >"$work/stub/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get as $FAKE_UID: $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$LOG"
[ -z "${FAKE_APT_FAILS:-}" ]
STUB
cat >"$work/stub/sudo" <<'STUB'
#!/bin/sh
echo "sudo: $*" >>"$LOG"
FAKE_UID=0 exec "$@"
STUB
chmod +x "$work"/stub/*

# case: uid, sudo there (yes/no), installed packages, apt-get fails (yes/no),
# expected status, expected calls (their first four words, in order, | between),
# expected last line on standard error ("" for none at all)
check() {
  local what=$1 uid=$2 with_sudo=$3 installed=$4 apt_fails=$5 want_status=$6 want_calls=$7 want_msg=$8
  local bin=$work/bin-$RANDOM
  mkdir "$bin"
  cp "$work/stub/id" "$work/stub/dpkg-query" "$work/stub/apt-get" "$bin/"
  [ "$with_sudo" = yes ] && cp "$work/stub/sudo" "$bin/"
  : >"$work/log"
  env -i PATH="$bin:$work/real" LOG="$work/log" FAKE_UID="$uid" FAKE_INSTALLED="$installed" \
    FAKE_APT_FAILS="$([ "$apt_fails" = yes ] && echo 1)" \
    "$work/real/bash" "$src/tools/install-packages" run cmake libsdl1.2-dev >"$work/out" 2>"$work/err"
  local status=$?
  local calls; calls=$(cut -d' ' -f1-4 "$work/log" | paste -sd'|')
  # What it says: nothing, or the expected line last (after "installing ...").
  local said_ok=1
  if [ -z "$want_msg" ]; then [ ! -s "$work/err" ] || said_ok=0
  else [[ $(tail -n 1 "$work/err") == *"$want_msg"* ]] && [ "$(wc -l <"$work/err")" -le 2 ] || said_ok=0; fi
  if [ "$status" != "$want_status" ] || [ "$calls" != "$want_calls" ] || ((!said_ok)); then
    echo "FAIL: $what: status $status (want $want_status), calls '$calls' (want '$want_calls')"
    echo "  said: $(cat "$work/err")  (want: $want_msg)"
    failed=1
  fi
}

check "nothing missing, not root, no sudo" 1000 no "cmake libsdl1.2-dev" no 0 "" ""
check "nothing missing, not root, sudo" 1000 yes "cmake libsdl1.2-dev" no 0 "" ""
check "not root, through sudo" 1000 yes "" no 0 \
  "sudo: apt-get update -qq|apt-get as 0: update|sudo: env DEBIAN_FRONTEND=noninteractive apt-get|apt-get as 0: install" \
  "run: installing cmake libsdl1.2-dev"
check "not root, no sudo" 1000 no "cmake" no 1 "" \
  "run: needs libsdl1.2-dev: install them as root (apt-get install libsdl1.2-dev)"
check "apt-get fails" 0 no "" yes 1 "apt-get as 0: update" "run: could not install cmake libsdl1.2-dev"
# The install itself runs without questions.
check "root without sudo" 0 no "cmake" no 0 \
  "apt-get as 0: update|apt-get as 0: install" "run: installing libsdl1.2-dev"
grep -q "install -y -qq --no-install-recommends libsdl1.2-dev (DEBIAN_FRONTEND=noninteractive)" "$work/log" ||
  { echo "FAIL: the install asks questions: $(cat "$work/log")"; failed=1; }

((failed)) || echo "ok: packages are installed as root, through sudo, or not at all, as they should"
exit "$failed"
