# A measurement, not a test: the real time a run of N `wait 20` lines takes
# against N `tick` lines, for the probe and for programs on the library
# (whose wait for input sleeps between pumps).  The best of 3 runs each;
# a `wait` line should cost no more real time than a `tick`.
#
#   REPLAY=... PROBE=... [WAIT_PROGRAMS="prog ..."] [N=100] bash wait_cost.sh
set -u
n=${N:-100}
best_ms() { # SCRIPT_LINE PROGRAM
    local best= i start ms
    for i in 1 2 3; do
        start=$(date +%s%N)
        yes "$1" | head -n "$n" | "$REPLAY" --frames none - -- "$2" >/dev/null 2>&1
        ms=$((($(date +%s%N) - start) / 1000000))
        [[ -z $best || $ms -lt $best ]] && best=$ms
    done
    echo "$best"
}
printf '%-24s %14s %14s\n' program "$n x wait 20" "$n x tick"
for program in "$PROBE" ${WAIT_PROGRAMS:-}; do
    printf '%-24s %11s ms %11s ms\n' "$(basename "$program")" "$(best_ms "wait 20" "$program")" \
        "$(best_ms tick "$program")"
done
