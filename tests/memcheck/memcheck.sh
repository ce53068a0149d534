#!/usr/bin/env bash
# Plays the script file SCRIPT to PROGRAM through the replay tool under
# valgrind's memcheck. Passes when memcheck reports no error and no block
# definitely or possibly lost, the program ends with status 0, and it
# presented at least FRAMES frames (so the run really went through the
# animation). The one suppression is for a leak inside SDL 1.2 over SDL 2
# (see sdl-compat.supp, which run-tests --compat also gives every other
# valgrind run through VALGRIND_OPTS).
#
#   memcheck.sh REPLAY PROGRAM FRAMES SCRIPT WORKDIR
set -u
replay=$1 program=$2 frames=$3 script=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 77; }
mkdir -p "$work"
log=$work/replay.log
"$replay" --frames none --out "$work" --log "$log" --timeout 600 \
  --wrap "valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
--errors-for-leak-kinds=definite,possible --show-leak-kinds=definite,possible \
--track-origins=yes --num-callers=30 --suppressions=$here/sdl-compat.supp" \
  "$script" -- "$program"
status=$?
presented=$(grep -c ' frame [0-9]' "$log")
echo "$(basename "$program"): status $status, $presented frames presented"
if [[ $status -eq 99 ]]; then echo "memcheck found errors (see above)"; exit 1; fi
if [[ $status -ne 0 ]]; then echo "the run failed with status $status"; exit 1; fi
if ((presented < frames)); then echo "expected at least $frames frames"; exit 1; fi
