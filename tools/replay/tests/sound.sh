# The sound a program plays, captured with --sound on the virtual clock: a
# WAV of what the program's callback gave, each tone starting on the frame of
# the millisecond it was played at, the same every run.
. "$(dirname "$0")/lib.sh"

out=$("$REPLAY" --frames none --sound beeps.wav --script-text "tick 6" -- "$BEEPS")
expect_eq "status" 0 $?
read -r first played_first <<<"$(sed -n 1p <<<"$out")"
read -r third played_third <<<"$(sed -n 2p <<<"$out")"
expect_eq "both plays said true" "1 1" "$played_first $played_third"

# A 44-byte header: PCM, stereo, 44.1 kHz, 16 bits.
expect_eq "header" "RIFF WAVEfmt  data" "$(head -c 4 beeps.wav) $(tail -c +9 beeps.wav | head -c 8) $(tail -c +37 beeps.wav | head -c 4)"
expect_eq "format" "1 2 44100 4 16" "$(od -A n -t u2 -j 20 -N 4 beeps.wav | xargs) $(od -A n -t u4 -j 24 -N 4 beeps.wav | xargs) $(od -A n -t u2 -j 32 -N 4 beeps.wav | xargs)"
data=$(od -A n -t u4 -j 40 -N 4 beeps.wav | xargs)
expect_eq "data fills the file" $(($(stat -c %s beeps.wav) - 44)) "$data"

# The frames that are not silent: two runs of 880 (a tone of 882 frames
# fades in from 0 and out to 0), the second (third - first) ms later, with
# both sides alike and the square wave's full level.
runs=$(od -A n -v -t d2 -j 44 beeps.wav | tr -s ' ' '\n' | sed '/^$/d' | paste - - |
       awk '{ f = NR - 1; if ($1 != $2) bad = 1; if ($1 > top) top = $1; if ($1 < low) low = $1
              if ($1 != 0 && !on) { start = f; on = 1 }
              if ($1 == 0 && on) { printf "%d-%d ", start, f - 1; on = 0 } }
            END { printf "sides %s, level %d %d", bad ? "differ" : "alike", top, low }')
later=$(((third - first) * 44100 / 1000))
expect_eq "the tones" "1-880 $((later + 1))-$((later + 880)) sides alike, level 8192 -8192" "$runs"

# The same every run.
"$REPLAY" --frames none --sound again.wav --script-text "tick 6" -- "$BEEPS" >/dev/null
cmp -s beeps.wav again.wav || fail "a second run captured other bytes"

# Without --sound nothing is written and play still says true (the dummy
# driver is a device that plays to nowhere).
out=$("$REPLAY" --frames none --script-text "tick 6" -- "$BEEPS")
expect_eq "without --sound" "1 1" "$(awk '{ printf "%s ", $2 }' <<<"$out" | xargs)"

exit $((failures > 0))
