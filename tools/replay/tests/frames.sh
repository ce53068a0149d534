# Presented frames are saved as the options ask, holding what the program drew.
. "$(dirname "$0")/lib.sh"

# The probe flips once at start and after each event: "key a; key b" with the
# close at the end gives 6 frames.
frames_for() { # SPEC -> the frame files saved
    rm -rf out
    "$REPLAY" --frames "$1" --out out --script-text "key a; key b" -- "$PROBE" --timer 0 >/dev/null
    if [[ -d out ]]; then (cd out && echo frame-*.bmp); else echo "(no folder)"; fi
}
while read -r spec expected; do
    expect_eq "--frames $spec" "$expected" "$(frames_for "$spec")"
done <<'TABLE'
last      frame-000006.bmp
all       frame-000001.bmp frame-000002.bmp frame-000003.bmp frame-000004.bmp frame-000005.bmp frame-000006.bmp
none      (no folder)
2,4-5     frame-000002.bmp frame-000004.bmp frame-000005.bmp
1,last    frame-000001.bmp frame-000006.bmp
5-99      frame-000005.bmp frame-000006.bmp
TABLE

# The default: the last frame only, in replay-out; frames of an earlier run
# there are removed first.
mkdir -p replay-out && touch replay-out/frame-000099.bmp
"$REPLAY" --script-text "key a" -- "$PROBE" --timer 0 >/dev/null
expect_eq "default frames" "frame-000004.bmp" "$(cd replay-out && echo frame-*.bmp)"

# Contents: the start frame is the probe's grey; the last frame after a click
# at (3,4) has the red pixel the probe drew there.
"$REPLAY" --frames 1,last --out out --script-text "click left 3 4" -- "$PROBE" --timer 0 >/dev/null
expect_eq "first frame" "202020 202020" "$(pixel out/frame-000001.bmp 0 0) $(pixel out/frame-000001.bmp 3 4)"
expect_eq "last frame" "202020 ff0000" "$(pixel out/frame-000004.bmp 0 0) $(pixel out/frame-000004.bmp 3 4)"

# A full disk (here a file size limit of 1 KB, with SIGXFSZ ignored so that
# writes fail instead): a frame that cannot be written whole fails the run
# with status 73, is told once, and leaves no cut-short file.  A program that
# fails by itself keeps its own status.
full_disk() { (trap '' XFSZ && ulimit -f 1 && "$REPLAY" "$@" 2>&1 >/dev/null); }
rm -rf out
msg=$(full_disk --out out --script-text "key a" -- "$PROBE" --timer 0)
expect_eq "full disk: status" 73 $?
expect_eq "full disk: message" "replay: cannot save frame 4 as $PWD/out/frame-000004.bmp: File too large" "$msg"
expect_eq "full disk: no frame left" "frames.tsv" "$(ls out)"
msg=$(full_disk --frames all --out out --script-text "key a" -- "$PROBE" --timer 0)
expect_eq "full disk, all frames: status" 73 $?
expect_eq "full disk, all frames: message" "replay: cannot save frame 1 as $PWD/out/frame-000001.bmp: File too large
replay: 4 frames in all could not be saved" "$msg"
full_disk --out out --script-text "key q" -- "$PROBE" --timer 0 >/dev/null
expect_eq "full disk, failing program: its status" 7 $?

# A frame's name taken by a pipe (the launcher clears the folder first; the
# preload library alone does not): never a wait for a reader, status 73.
mkdir -p pipe && rm -f pipe/* && mkfifo pipe/frame-000002.bmp
msg=$(REPLAY_SCRIPT_NAME=x REPLAY_OUT=pipe LD_PRELOAD="$(dirname "$REPLAY")/libreplay-preload.so" \
      timeout 20 "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "pipe: status" 73 $?
expect_eq "pipe: message" "replay: cannot save frame 2 as pipe/frame-000002.bmp: not a regular file" "$msg"

# The log: video mode, timers, each frame with its virtual time, the end.
"$REPLAY" --frames 2 --out out --log log.txt --script-text "tick 2; key escape" -- "$PROBE" >/dev/null
expect_eq "log" "t=0 video mode 32x24 bpp=32 flags=0x40000001
t=0 frame 1
t=0 timer add #1 period=30
t=0 line 1: tick 2
t=30 frame 2 saved
t=60 frame 3
t=60 line 2: key escape
t=60 frame 4
t=60 timer remove #1 period=30
t=60 end: script played to the end
end: exit status 0" "$(cat log.txt)"

finish
