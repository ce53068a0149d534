# The preload still works under valgrind, given with --wrap.
. "$(dirname "$0")/lib.sh"
command -v valgrind >/dev/null || { echo "valgrind not installed: skipped"; exit 77; }

script="tick 2; key a; click left 3 4; key escape"
plain=$("$REPLAY" --out plain --script-text "$script" -- "$PROBE")
wrapped=$("$REPLAY" --out vg --wrap "valgrind -q --error-exitcode=9" --script-text "$script" -- "$PROBE")
expect_eq "status" 0 $?
expect_eq "events" "$plain" "$wrapped"
expect_eq "frames" "$(cd plain && echo frame-*.bmp)" "$(cd vg && echo frame-*.bmp)"

# libc's clocks behind valgrind's own replacements: the same virtual times.
script="tick; key s; key w; tick; key t; key escape"
expect_eq "clocks" "$("$REPLAY" --frames none --script-text "$script" -- "$CLOCKS")" \
    "$("$REPLAY" --frames none --wrap "valgrind -q --error-exitcode=9" --script-text "$script" -- "$CLOCKS")"

finish
