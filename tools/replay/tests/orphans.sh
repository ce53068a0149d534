# Nothing the run started outlives it: a child the program leaves behind, a
# program that ignores SIGTERM at the timeout, and everything when the
# launcher itself is killed, as a grader's timeout does (SIGKILL or SIGTERM,
# to the launcher alone or to its whole group).
. "$(dirname "$0")/lib.sh"

# alive PID: running (a zombie is not)
alive() {
    local stat
    stat=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ ${stat%% *} != Z ]]
}
# gone WHAT PID...: each ends within 5 s; one that does not is killed here
gone() {
    local what=$1 p i; shift
    for p; do
        for ((i = 0; i < 50; ++i)); do alive "$p" || continue 2; sleep 0.1; done
        fail "$what: process $p ($(tr '\0' ' ' <"/proc/$p/cmdline")) outlived the run"
        kill -KILL "$p" 2>/dev/null
    done
}
# started FILE...: waits until the program wrote each
started() {
    local f i
    for f; do
        for ((i = 0; i < 100; ++i)); do [[ -s $f ]] && continue 2; sleep 0.1; done
        fail "the program did not start ($f)"
        return 1
    done
}

# Writes its own pid and a child's that would run 5 minutes (holding no
# pipe of the test), then waits.
program='echo $$ >prog; sleep 300 >/dev/null 2>&1 & echo $! >kid; wait'

# A child left behind by a program that ends by itself.
rm -f prog kid
"$REPLAY" --frames none --script-text "key a" -- bash -c 'sleep 300 >/dev/null 2>&1 & echo $! >kid' >/dev/null 2>&1
expect_eq "program left a child: status" 0 $?
started kid && gone "program left a child" "$(cat kid)"

# The timeout, with a program that ignores SIGTERM and forks.
rm -f prog kid
msg=$("$REPLAY" --frames none --timeout 1 --script-text "key a" -- \
      bash -c "trap '' TERM; $program" 2>&1 >/dev/null)
expect_eq "timeout: status" 124 $?
expect_eq "timeout: message" "replay: the program ran longer than 1 s and was stopped" "$msg"
started prog kid && gone "timeout" "$(cat prog)" "$(cat kid)"

# The launcher killed, alone or with its group (timeout(1) kills the group).
for how in "kill KILL" "kill TERM" "timeout KILL" "timeout TERM"; do
    rm -f prog kid
    set -- $how
    if [[ $1 == kill ]]; then
        "$REPLAY" --frames none --timeout 60 --script-text "key a" -- bash -c "$program" \
            >/dev/null 2>&1 &
        launcher=$!
        started prog kid || continue
        runner=$(cat "/proc/$launcher/task/$launcher/children" 2>/dev/null)
        kill -"$2" "$launcher"
        wait "$launcher" 2>/dev/null
        gone "launcher sent $2" "$(cat prog)" "$(cat kid)" $runner
    else
        # (in a subshell, whose "Killed" line about timeout itself is not shown)
        (timeout -s "$2" 2 "$REPLAY" --frames none --timeout 60 --script-text "key a" -- \
            bash -c "$program" >/dev/null 2>&1) 2>/dev/null
        started prog kid && gone "timeout -s $2" "$(cat prog)" "$(cat kid)"
    fi
done

finish
