# The script's input events reach the program with SDL 1.2's fields, in order.
. "$(dirname "$0")/lib.sh"

cat >keys.txt <<'SCRIPT'
# keys by name and by character
key space   # a comment after an event
key A
key ő
key U+00e9
press lshift
key 1
release lshift
key f12
type a!
key #
SCRIPT
out=$("$REPLAY" --frames none keys.txt -- "$PROBE" --timer 0)
expect_eq "keys" "keydown sym=32 unicode=32 mod=0
keyup sym=32 unicode=0 mod=0
keydown sym=97 unicode=65 mod=1
keyup sym=97 unicode=0 mod=1
keydown sym=0 unicode=337 mod=0
keyup sym=0 unicode=0 mod=0
keydown sym=233 unicode=233 mod=0
keyup sym=233 unicode=0 mod=0
keydown sym=304 unicode=0 mod=1
keydown sym=49 unicode=49 mod=1
keyup sym=49 unicode=0 mod=1
keyup sym=304 unicode=0 mod=0
keydown sym=293 unicode=0 mod=0
keyup sym=293 unicode=0 mod=0
keydown sym=97 unicode=97 mod=0
keyup sym=97 unicode=0 mod=0
keydown sym=49 unicode=33 mod=1
keyup sym=49 unicode=0 mod=1
keydown sym=51 unicode=35 mod=1
keyup sym=51 unicode=0 mod=1
quit" "$out"

# Button lines without coordinates use the last pointer position; a button
# held during motion shows in its state.
cat >pointer.txt <<'SCRIPT'
move 10 20
down left
move 12 15
up left
click right 3 4
wheel up
wheel down 7 8
click 2
SCRIPT
out=$("$REPLAY" --frames none pointer.txt -- "$PROBE" --timer 0)
expect_eq "pointer" "motion x=10 y=20 xrel=10 yrel=20 state=0
buttondown button=1 state=1 x=10 y=20
motion x=12 y=15 xrel=2 yrel=-5 state=1
buttonup button=1 state=0 x=12 y=15
buttondown button=3 state=1 x=3 y=4
buttonup button=3 state=0 x=3 y=4
buttondown button=4 state=1 x=3 y=4
buttonup button=4 state=0 x=3 y=4
buttondown button=5 state=1 x=7 y=8
buttonup button=5 state=0 x=7 y=8
buttondown button=2 state=1 x=7 y=8
buttonup button=2 state=0 x=7 y=8
quit" "$out"

# An explicit close mid-script; the program may go on and read more.
out=$("$REPLAY" --frames none --script-text "key a; close; key escape; key b" \
      -- "$PROBE" --timer 0 --ignore-quit)
expect_eq "close mid-script" "keydown sym=97 unicode=97 mod=0
keyup sym=97 unicode=0 mod=0
quit
keydown sym=27 unicode=27 mod=0" "$out"

# Scripted input passes the program's event filter and SDL_EventState like
# SDL's own; setting a filter (SDL drains its queue then) loses no line.
out=$("$REPLAY" --frames none --script-text "tick; key a; key b; move 1 1; key c" \
      -- "$PROBE" --filter)
expect_eq "event filter" "user code=30 now=30
keydown sym=97 unicode=97 mod=0
keyup sym=97 unicode=0 mod=0
keyup sym=98 unicode=0 mod=0
keydown sym=99 unicode=99 mod=0
keyup sym=99 unicode=0 mod=0
quit" "$out"

# The same script from standard input.
out=$(printf 'key x\nkey escape\n' | "$REPLAY" --frames none - -- "$PROBE" --timer 0)
expect_eq "script from stdin" "keydown sym=120 unicode=120 mod=0
keyup sym=120 unicode=0 mod=0
keydown sym=27 unicode=27 mod=0" "$out"

# A polling program gets the input lines as they come and a frame at each
# `wait`; SDL_Delay moves the virtual clock without sleeping.
out=$("$REPLAY" --frames none --script-text "key a; wait 20; key b" -- "$PROBE" --timer 0 --poll)
expect_eq "polling program" "keydown sym=97 unicode=97 mod=0
keyup sym=97 unicode=0 mod=0
frame now=20
keydown sym=98 unicode=98 mod=0
keyup sym=98 unicode=0 mod=0
quit
frame now=30" "$out"

finish
