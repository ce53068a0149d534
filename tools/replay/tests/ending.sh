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

# A program on the library that reads on after the close, its reads
# returning at once without reaching SDL: stopped 5 s of real time after the
# close with status 69, not left to spin until --timeout.
for how in wait poll; do
    msg=$("$REPLAY" --timeout 30 --frames none --script-text "key a" -- \
          "$KEEPS_READING" ${how/wait/} 2>&1 >/dev/null)
    expect_eq "reads on after the close ($how): status" 69 $?
    expect_eq "reads on after the close ($how): message" "replay: the script <script-text> has \
ended and the window was closed, but the program had not ended 5 s later; stopping it" "$msg"
done

# How the program ended, told apart: a timeout (--timeout 1; a program that
# ignores SIGTERM gets SIGKILL 5 s later), a kill by a signal (SIGKILL is what
# the out-of-memory killer sends), the program's own status (124 and 137
# included), and a program that cannot be started.
while IFS='|' read -r program status message; do
    msg=$(eval "\"\$REPLAY\" --timeout 1 --script-text 'key a' -- $program" 2>&1 >/dev/null)
    expect_eq "$program: status" "$status" $?
    expect_eq "$program: message" "$message" "$msg"
done <<'TABLE'
sleep 30|124|replay: the program ran longer than 1 s and was stopped
bash -c 'trap "" TERM; while :; do sleep 0.1; done'|124|replay: the program ran longer than 1 s and was stopped
bash -c 'kill -KILL $$'|71|replay: the program was killed by signal 9 (SIGKILL: Killed)
bash -c 'ulimit -c 0; kill -SEGV $$'|71|replay: the program was killed by signal 11 (SIGSEGV: Segmentation fault)
bash -c 'exit 124'|124|
bash -c 'exit 137'|137|
./no-such-program|127|replay: cannot run ./no-such-program: No such file or directory
TABLE

finish
