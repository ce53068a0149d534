# Mark lines: they name frames in frames.tsv and choose the frames that
# --frames marked saves, and change nothing the program gets.
. "$(dirname "$0")/lib.sh"

# The probe flips at the start and after each event; its timer is 30 ms.
script="mark start; tick 2; mark two; mark again; key a; mark; wait 40; close"
plain_script="tick 2; key a; wait 40; close"

# Marks give no event and take no time.
expect_eq "the same events" "$("$REPLAY" --frames none --script-text "$plain_script" -- "$PROBE")" \
    "$("$REPLAY" --frames all --out all --script-text "$script" -- "$PROBE")"

# Every presented frame, its time, the line being played and its marks;
# a frame marked twice has both names; an unnamed mark is named by its line.
tab=$'\t'
expect_eq "frames.tsv" "frame${tab}time_ms${tab}line${tab}mark
1${tab}0${tab}0${tab}start
2${tab}30${tab}2${tab}-
3${tab}60${tab}2${tab}two,again
4${tab}60${tab}5${tab}-
5${tab}60${tab}5${tab}line6
6${tab}90${tab}7${tab}-
7${tab}100${tab}8${tab}-" "$(cat all/frames.tsv)"

# Which frames are saved; each saved frame is the one presented then; the
# list of frames is the same whatever is saved.
while read -r spec expected; do
    rm -rf out
    "$REPLAY" --frames "$spec" --out out --script-text "$script" -- "$PROBE" >/dev/null
    expect_eq "--frames $spec: status" 0 $?
    expect_eq "--frames $spec: files" "$expected" "$(cd out && echo frame-*.bmp)"
    for f in out/frame-*.bmp; do
        cmp -s "$f" "all/${f#out/}" || fail "--frames $spec: $f differs from the same frame of --frames all"
    done
    expect_eq "--frames $spec: frames.tsv" "$(cat all/frames.tsv)" "$(cat out/frames.tsv)"
done <<'TABLE'
marked       frame-000001.bmp frame-000003.bmp frame-000005.bmp
marked,last  frame-000001.bmp frame-000003.bmp frame-000005.bmp frame-000007.bmp
3,marked     frame-000001.bmp frame-000003.bmp frame-000005.bmp
last         frame-000007.bmp
TABLE
rm -rf out
"$REPLAY" --frames marked --out out --script-text "tick 2" -- "$PROBE" >/dev/null
expect_eq "no marks: nothing saved" "frames.tsv" "$(ls out)"

# Marks before any frame are frame 0's (the clocks program presents a frame
# at each tick only), then frame 1 comes as usual.
rm -rf out
"$REPLAY" --frames marked --out out --script-text "mark early; tick; mark; mark late" -- "$CLOCKS" >/dev/null
expect_eq "frame 0: frames.tsv" "frame${tab}time_ms${tab}line${tab}mark
0${tab}0${tab}1${tab}early
1${tab}25${tab}2${tab}line3,late" "$(cat out/frames.tsv)"
expect_eq "frame 0: files" "frame-000001.bmp frames.tsv" "$(cd out && echo *)"

# Names are checked with the script.
while IFS='|' read -r lines message; do
    msg=$("$REPLAY" --script-text "$lines" -- "$PROBE" 2>&1)
    expect_eq "'$lines': status" 65 $?
    expect_eq "'$lines': message" "replay: <script-text>:$message" "$msg"
done <<TABLE
mark a b|1: too many arguments for "mark"
mark a,b|1: bad mark name "a,b" (letters, digits, _ - . :)
mark $(printf 'x%.0s' {1..65})|1: mark name "$(printf 'x%.0s' {1..65})" is longer than 64 characters
mark same; tick; mark same|3: mark name "same" is used twice
mark line2; mark|2: mark name "line2" is used twice
TABLE

# A frames.tsv that cannot be written fails the run, once told.  (The
# launcher clears the folder first; the preload library alone does not.)
mkdir -p pipe && rm -f pipe/* && mkfifo pipe/frames.tsv
msg=$(REPLAY_SCRIPT_NAME=x REPLAY_OUT=pipe LD_PRELOAD="$(dirname "$REPLAY")/libreplay-preload.so" \
      timeout 20 "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "frames.tsv a pipe: status" 73 $?
expect_eq "frames.tsv a pipe: message" "replay: cannot write pipe/frames.tsv: not a regular file" "$msg"

finish
