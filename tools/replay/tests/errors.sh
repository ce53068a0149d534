# Bad scripts and bad options are refused before the program runs, with the
# line number and a status of their own.
. "$(dirname "$0")/lib.sh"

# Each bad line sits on line 3, after a comment and a good line.
while IFS='|' read -r line message; do
    printf '# setup\nkey a\n%s\n' "$line" >bad.txt
    msg=$("$REPLAY" bad.txt -- "$PROBE" 2>&1)
    status=$?
    expect_eq "'$line': status" 65 "$status"
    expect_eq "'$line': message" "replay: bad.txt:3: $message" "$msg"
done <<'TABLE'
key foo|unknown key "foo"
key|"key" needs an argument
jump 1 2|unknown command "jump"
move 1|"move" needs 2 arguments
move 1 -2|bad coordinate "-2"
move 1 70000|coordinate 70000 is too large (at most 65535)
click 9|unknown button "9" (left, middle, right or 1..5)
down left 5|"down" needs both X and Y, or neither
wheel sideways|wheel goes "up" or "down", not "sideways"
tick 0|tick count must be at least 1
wait soon|bad time "soon"
close now|too many arguments for "close"
key 😀|character U+1F600 is beyond U+FFFF, which SDL 1.2 cannot report
TABLE

printf 'key \xff\n' >bad.txt
expect_eq "invalid UTF-8" 'replay: bad.txt:1: invalid UTF-8 in key "'$'\xff''"' "$("$REPLAY" bad.txt -- "$PROBE" 2>&1)"

msg=$("$REPLAY" --script-text "tick; key nope" -- "$PROBE" 2>&1)
expect_eq "inline script: status" 65 $?
expect_eq "inline script: message" 'replay: <script-text>:2: unknown key "nope"' "$msg"

# The preload library checks the script itself too, before main, when it is
# used without the launcher.
printf 'tick\nkey nope\n' >bad.txt
msg=$(REPLAY_SCRIPT=bad.txt LD_PRELOAD="$(dirname "$REPLAY")/libreplay-preload.so" "$PROBE" 2>&1)
expect_eq "preload alone: status" 65 $?
expect_eq "preload alone: message" 'replay: bad.txt:2: unknown key "nope"' "$msg"

# Waits that add up past what SDL_GetTicks can count are refused where they
# pass it (49 days and 17 hours).
{ for i in $(seq 50); do echo "wait 86400000"; done; } >long.txt
msg=$("$REPLAY" --frames none long.txt -- "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "clock: status" 65 $?
expect_eq "clock: message" "replay: long.txt:50: the waits up to here add up to 4320000000 ms, \
past 4294967295 ms, the most SDL_GetTicks can count" "$msg"

# A script that is a folder or larger than 1 MiB is refused, however it is
# given: by name, through a pipe, on standard input, or to the preload
# library alone.  A script of exactly 1 MiB plays.
preload=$(dirname "$REPLAY")/libreplay-preload.so
mkdir -p folder
head -c 1048575 /dev/zero | tr '\0' '#' >limit.txt && echo >>limit.txt
cp limit.txt over.txt && echo >>over.txt
mkfifo fifo
too_large="is larger than 1048576 bytes (1 MiB), the most a script may be"
while IFS='|' read -r how message; do
    case $how in
        folder) msg=$("$REPLAY" folder -- "$PROBE" 2>&1) ;;
        "folder, preload alone")
            msg=$(REPLAY_SCRIPT=folder LD_PRELOAD=$preload "$PROBE" 2>&1) ;;
        "1 MiB") msg=$("$REPLAY" --frames none limit.txt -- "$PROBE" --timer 0 2>&1 >/dev/null) ;;
        "1 MiB + 1") msg=$("$REPLAY" over.txt -- "$PROBE" 2>&1) ;;
        "1 MiB + 1 through a pipe")
            cat over.txt >fifo &
            msg=$(timeout 20 "$REPLAY" fifo -- "$PROBE" 2>&1) ;;
        "100 MB on stdin") msg=$(yes "key a" | head -c 100000000 | timeout 60 "$REPLAY" - -- "$PROBE" 2>&1) ;;
        "1 MiB + 1, preload alone")
            msg=$(REPLAY_SCRIPT=over.txt LD_PRELOAD=$preload "$PROBE" 2>&1) ;;
    esac
    status=$?
    expect_eq "$how: status" "$([[ -n $message ]] && echo 65 || echo 0)" "$status"
    expect_eq "$how: message" "$message" "$msg"
done <<TABLE
folder|replay: the script folder is a folder, not a file
folder, preload alone|replay: the script folder is a folder, not a file
1 MiB|
1 MiB + 1|replay: the script over.txt $too_large
1 MiB + 1 through a pipe|replay: the script fifo $too_large
100 MB on stdin|replay: the script <stdin> $too_large
1 MiB + 1, preload alone|replay: the script over.txt $too_large
TABLE

while IFS='|' read -r args message; do
    read -r -a words <<<"$args"
    msg=$("$REPLAY" "${words[@]}" 2>&1)
    expect_eq "replay $args: status" 64 $?
    expect_match "replay $args: message" "$message" "$msg"
done <<TABLE
--frames 3-1 s.txt -- $PROBE|bad frame list "3-1"
--frames 1,,2 s.txt -- $PROBE|bad frame list "1,,2"
--frobnicate s.txt -- $PROBE|unknown option --frobnicate
--script-text key|no program given
--out|--out needs a value
--wrap-arg|--wrap-arg needs a value
TABLE
msg=$("$REPLAY" no-such-script.txt -- "$PROBE" 2>&1)
expect_eq "missing script: status" 65 $?

finish
