# Ticks run the program's own timer callback on the virtual clock.
. "$(dirname "$0")/lib.sh"

ticks() { grep '^user' | tr '\n' ' '; }

# Each tick: the clock moves one period and the callback's event carries it.
# A wait fires the ticks that fall in it; the next tick comes one period
# after the last firing.  Input takes no time.
out=$("$REPLAY" --frames none --script-text "tick 3; key a; wait 100; tick" -- "$PROBE" | ticks)
expect_eq "ticks and wait" "user code=30 now=30 user code=60 now=60 user code=90 now=90 \
user code=120 now=120 user code=150 now=150 user code=180 now=180 user code=210 now=210 " "$out"

# A callback returning a new interval sets the next period.
out=$("$REPLAY" --frames none --script-text "tick 4" -- "$PROBE" --timer 25 --slow-after 2 | ticks)
expect_eq "new interval from the callback" "user code=25 now=25 user code=50 now=50 \
user code=100 now=100 user code=150 now=150 " "$out"

# The program replaces its timer ("r": remove, then add one of 50 ms).
out=$("$REPLAY" --frames none --script-text "tick; key r; tick 2" -- "$PROBE" | ticks)
expect_eq "timer replaced" "user code=30 now=30 user code=80 now=80 user code=130 now=130 " "$out"

# Without a timer a tick only moves the clock: by the last period known, or
# 10 ms when the program never had a timer.
"$REPLAY" --frames none --log log.txt --script-text "tick; key s; tick 2" -- "$PROBE" >/dev/null
expect_eq "ticks after the timer stopped" "t=30 timer remove #1 period=30
t=30 line 3: tick 2
t=60 tick with no timer running: clock moved 30 ms
t=90 tick with no timer running: clock moved 30 ms" "$(grep -A9 remove log.txt | grep -E 'tick|timer')"
"$REPLAY" --frames none --log log.txt --script-text "tick; key r; tick" -- "$PROBE" --timer 0 >/dev/null
expect_eq "ticks before any timer" "t=0 line 1: tick
t=10 tick with no timer running: clock moved 10 ms
t=10 timer add #1 period=50
t=10 line 3: tick
t=60 timer remove #1 period=50" "$(grep -E 'tick|timer' log.txt)"

# The clock never wraps: a tick that would move it past 2^32 - 1 ms (the
# third of a 2,000,000,000 ms timer) stops the program, which sees the first
# two ticks on time, with status 65 and the line.
out=$("$REPLAY" --frames none --script-text "key a; tick 3" -- "$PROBE" --timer 2000000000 2>err.txt)
expect_eq "clock limit: status" 65 $?
expect_eq "clock limit: ticks" "user code=2000000000 now=2000000000 user code=-294967296 now=4000000000 " \
    "$(ticks <<<"$out")"
expect_eq "clock limit: message" "replay: <script-text>:2: the virtual clock would pass 4294967295 ms, \
the most SDL_GetTicks can count; stopping the program" "$(cat err.txt)"

finish
