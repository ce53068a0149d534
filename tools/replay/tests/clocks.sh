# libc's clocks, std::chrono and rand follow the virtual clock in the
# program's main thread, the same every run; sleeps only move the clock.
. "$(dirname "$0")/lib.sh"

script="tick; key s; key n; key u; key w; tick; key t; key c; key escape"
# EVENT VIRTUAL_MS: the line the program prints, every clock at that time:
# the wall clocks 2001-01-01 00:00:00 UTC (978307200 s) on.
line() {
    local wall=$((978307200000 + $2))
    echo "$1 ticks=$2 time=$((wall / 1000)) tod=$wall real=$wall mono=$2 raw=$2 boot=$2 cpu=$2" \
         "clock=$2 system=$wall steady=$2 hires=$wall utc=$wall"
}
expected="rand=$("$CLOCKS" --rand 978307200)
$(line start 0)
$(line tick 25)
$(line s 27)
$(line n 37)
$(line u 67)
$(line w 1067)
$(line tick 1067)
thread: the real wall clock
$(line t 1067)
condition: timed out, timed out
$(line c 1127)"

# usleep(1500) counts 2 ms; sleep_for and steady sleep_until move the
# clock as SDL_Delay does; system_clock's sleep_until, which sleeps until
# the clock says so, ends; a tick due meanwhile comes at once; another
# thread keeps the real clock; a condition variable's timed waits end by
# their time (a deadline taken from the virtual clock, waited for on the
# real one) and move the clock there.
for program in "$CLOCKS" "$CLOCKS_ASAN"; do
    name=$(basename "$program")
    first=$("$REPLAY" --frames none --script-text "$script" -- "$program")
    expect_eq "$name: status" 0 $?
    expect_eq "$name: clocks" "$expected" "$first"
    expect_eq "$name: a second run" "$first" "$("$REPLAY" --frames none --script-text "$script" -- "$program")"
done

finish
