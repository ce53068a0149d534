# A program built with -fsanitize=address,undefined replays like the plain one.
. "$(dirname "$0")/lib.sh"

script="tick 2; key ő; click left 3 4; wait 50; key escape"
plain=$("$REPLAY" --out plain --script-text "$script" -- "$PROBE")
sanitized=$(ASAN_OPTIONS=halt_on_error=1 "$REPLAY" --out asan --script-text "$script" -- "$PROBE_ASAN")
expect_eq "status" 0 $?
expect_eq "events" "$plain" "$sanitized"
"$REPLAY" --frames none --compare plain/frame-*.bmp --script-text "$script" -- "$PROBE_ASAN" 2>/dev/null
expect_eq "same last frame" 0 $?

finish
