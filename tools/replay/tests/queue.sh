# REPLAY_PACE=clock: the script goes on as the program's clock passes it, so
# a program slower than its input lets events pile up in SDL's queue, which
# holds 127 and loses what comes once it is full, as SDL does.
. "$(dirname "$0")/lib.sh"

# A second of a 10 ms timer, then the pointer moves 300 times at once, then
# Escape, a click and the close: more than SDL's queue can hold.
{
    echo "wait 1000"
    for i in $(seq 1 300); do echo "move $((i % 32)) 5"; done
    echo "key escape"
    echo "click right 3 4"
    echo "close"
} >flood.txt

# A plain SDL program whose every event takes 30 ms: ticks fill SDL's queue,
# the motion that finds it full is lost, and so are Escape and the click.
# Only the close, which the tool sends when the script has run out and the
# queue is empty, ends it.
out=$(REPLAY_PACE=clock "$REPLAY" --frames none --log log.txt flood.txt -- "$PROBE" --timer 10 --slow 30)
expect_eq "events lost by a plain SDL program" "" "$(grep -E 'sym=27|button=3' <<<"$out")"
expect_match "the log tells of the loss" "event lost: SDL's queue is full \(type 2\)" "$(cat log.txt)"
expect_eq "the plain program ends on the close" "quit" "$(tail -n 1 <<<"$out")"

# Read as the script goes, the same program loses nothing.
out=$("$REPLAY" --frames none flood.txt -- "$PROBE" --timer 10 --slow 30)
expect_eq "nothing lost when the script waits for reads" "keydown sym=27 unicode=27 mod=0" "$(grep 'sym=27' <<<"$out")"

# A program on the library, as slow: keys and buttons come through, in order.
out=$(REPLAY_PACE=clock "$REPLAY" --frames none --log log.txt flood.txt -- "$SLOW_READER")
status=$?
expect_eq "the library's program gets Escape" "key 27 at 0,0" "$(head -n 1 <<<"$out")"
expect_eq "and ends on it" 0 "$status"
expect_eq "nothing is lost in SDL's queue" "" "$(grep 'event lost' log.txt)"

# The same twice: the run is the same.
again=$(REPLAY_PACE=clock "$REPLAY" --frames none flood.txt -- "$SLOW_READER")
expect_eq "the same run again" "$out" "$again"

out=$(REPLAY_PACE=sometimes "$REPLAY" --frames none flood.txt -- "$SLOW_READER" 2>&1)
expect_eq "a bad pace is refused" 65 $?
expect_match "with a message" "REPLAY_PACE" "$out"

finish
