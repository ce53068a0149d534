# How a replay ends: the close at the end of the script, the program's own
# status, and a program that will not stop waiting.
. "$(dirname "$0")/lib.sh"

# The script runs out: the program gets the window's close.
out=$("$REPLAY" --log log.txt --script-text "key a" -- "$PROBE")
expect_eq "close at the end" "quit" "$(tail -n 1 <<<"$out")"
expect_match "close at the end: log" "script finished: closing the window.*end: script played to the end, close delivered" "$(tr '\n' ' ' <log.txt)"

# The launcher exits with the program's own status.
"$REPLAY" --script-text "key q; key a" --log log.txt -- "$PROBE" >/dev/null
expect_eq "program status" 7 $?
expect_match "unplayed lines logged" "next unplayed line 2" "$(cat log.txt)"

# A program that ignores the close: its waits then fail, and after a few it is
# stopped with status 69 and a message; its last frame is still saved.
out=$("$REPLAY" --out out --script-text "key a" -- "$PROBE" --ignore-quit 2>err.txt)
expect_eq "gave up: status" 69 $?
expect_eq "gave up: failed waits" 10 "$(grep -c 'wait failed' <<<"$out")"
expect_match "gave up: message" "replay: the script <script-text> has ended.*keeps waiting" "$(cat err.txt)"
expect_eq "gave up: last frame" "frame-000004.bmp" "$(cd out && echo frame-*.bmp)"

# A program that never asks for events is stopped by --timeout.
"$REPLAY" --timeout 1 --script-text "key a" -- sleep 30 2>err.txt
expect_eq "timeout: status" 124 $?
expect_match "timeout: message" "ran longer than 1 s" "$(cat err.txt)"

finish
