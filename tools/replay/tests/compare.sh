# --compare checks the last presented frame against a reference picture.
. "$(dirname "$0")/lib.sh"

"$REPLAY" --out ref --script-text "click left 3 4" -- "$PROBE" --timer 0 >/dev/null
cp ref/frame-*.bmp reference.bmp

# The same input gives the same picture: status 0 and no difference image.
msg=$("$REPLAY" --frames none --out same --compare reference.bmp \
      --script-text "click left 3 4" -- "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "identical: status" 0 $?
expect_match "identical: message" "matches reference.bmp" "$msg"
[[ -e same/diff.bmp ]] && fail "identical: a difference image was written"

# A click elsewhere: two pixels differ (the red dot moved), status 3, and
# diff.bmp marks exactly those in red.
msg=$("$REPLAY" --frames none --out other --compare reference.bmp \
      --script-text "click left 5 6" -- "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "different: status" 3 $?
expect_match "different: message" "differs from reference.bmp in 2 of 768 pixels.*other/diff.bmp" "$msg"
expect_eq "different: diff.bmp" "ff0000 ff0000 2a2a2a" \
    "$(pixel other/diff.bmp 3 4) $(pixel other/diff.bmp 5 6) $(pixel other/diff.bmp 0 0)"

# The same picture as 8-bit palette BMPs with each header other writers use
# (108 and 124 bytes: what ImageMagick's "-type Palette" writes): read as the
# library reads them, it matches; a file that is no picture the tool reads is
# no verdict either way, but status 66.
palette_bmp() { # HEADER_BYTES FILE: reference.bmp's picture, grey with red at 3,4
    local hdr=$1 y
    { printf BM; le32 $((14 + hdr + 8 + 768)) 0 $((14 + hdr + 8)) "$hdr" 32 24
      printf '\x01\x00\x08\x00'; le32 0 768 2835 2835 2 2
      if ((hdr > 40)); then
          le32 0xFF0000 0xFF00 0xFF 0xFF000000 0x73524742
          head -c $((hdr - 60)) /dev/zero
      fi
      printf '\x20\x20\x20\x00\x00\x00\xff\x00'
      for ((y = 23; y >= 0; --y)); do
          if ((y == 4)); then printf '\x00\x00\x00\x01'; head -c 28 /dev/zero
          else head -c 32 /dev/zero; fi
      done; } >"$2"
}
for hdr in 40 108 124; do
    palette_bmp "$hdr" "palette-$hdr.bmp"
    msg=$("$REPLAY" --frames none --out "palette-$hdr" --compare "palette-$hdr.bmp" \
          --script-text "click left 3 4" -- "$PROBE" --timer 0 2>&1 >/dev/null)
    expect_eq "palette BMP, $hdr-byte header: status" 0 $?
    expect_match "palette BMP, $hdr-byte header: message" "matches palette-$hdr.bmp" "$msg"
done
echo "not a picture" >text.bmp
msg=$("$REPLAY" --frames none --out text --compare text.bmp \
      --script-text "click left 3 4" -- "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "unreadable reference: status" 66 $?
expect_match "unreadable reference: message" "^replay: cannot read text.bmp: not a BMP picture" "$msg"

# Two runs at once in one frames folder (a teacher's parallel loop on the
# default --out): the second is refused while the first holds the folder, so
# neither can judge the other's frame; one that saves no frames leaves the
# first's alone.  The first run's program puts a frame there and waits.
rm -f started go
"$REPLAY" --out shared --timeout 30 --script-text "key a" -- bash -c \
    'cp reference.bmp shared/frame-000001.bmp; touch started; while [[ ! -e go ]]; do sleep 0.1; done' \
    >/dev/null 2>&1 &
first=$!
for ((i = 0; i < 100; ++i)); do [[ -e started ]] && break; sleep 0.1; done
msg=$("$REPLAY" --out shared --compare reference.bmp \
      --script-text "click left 5 6" -- "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "folder in use: status" 75 $?
expect_eq "folder in use: message" \
    "replay: the frames folder $PWD/shared is in use by another run; give each run a --out of its own" "$msg"
"$REPLAY" --out shared --frames none --script-text "key a" -- "$PROBE" --timer 0 >/dev/null 2>&1
expect_eq "folder in use, no frames wanted: status" 0 $?
[[ -e shared/frame-000001.bmp ]] || fail "folder in use, no frames wanted: the first run's frame was removed"
touch go
wait "$first"
expect_eq "folder in use: the first run's status" 0 $?
msg=$("$REPLAY" --out shared --compare reference.bmp \
      --script-text "click left 3 4" -- "$PROBE" --timer 0 2>&1 >/dev/null)
expect_eq "folder free again: status" 0 $?

# A frames folder that cannot be written, holding an old frame that matches:
# the run is refused before it starts, as this run's frame could not be
# saved and the old one would pass for it.
mkdir ro && cp reference.bmp ro/frame-000004.bmp && chmod 555 ro
if as_user test -x "$REPLAY" -a -x "$PROBE" -a -r reference.bmp 2>/dev/null; then
    msg=$(as_user "$REPLAY" --out ro --compare reference.bmp \
          --script-text "click left 5 6" -- "$PROBE" --timer 0 2>&1 >/dev/null)
    expect_eq "unwritable folder: status" 73 $?
    expect_eq "unwritable folder: message" \
        "replay: cannot write in the frames folder $PWD/ro (the old frame-000004.bmp stays)" "$msg"
    as_user "$REPLAY" --out ro --frames none --script-text "key a" -- "$PROBE" --timer 0 >/dev/null 2>&1
    expect_eq "unwritable folder, no frames wanted: status" 0 $?
else
    echo "skipped the unwritable folder: no unprivileged user can reach the build here"
fi

# Pictures of different sizes: the difference picture keeps the reference's
# size, so a 16383 x 1 reference and a 1 x 32767 frame need no 2 GB picture.
# Under a 1 GB limit (ASan's own, in a sanitizer build) nothing is refused.
blank_bmp 16383 1 wide.bmp
blank_bmp 1 32767 tall.bmp
compare=$(dirname "$REPLAY")/replay-compare
if ldd "$compare" | grep -q libasan; then
    msg=$(ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=1024 \
          "$compare" wide.bmp tall.bmp diff.bmp 2>&1)
else
    msg=$(ulimit -v 1048576 && "$compare" wide.bmp tall.bmp diff.bmp 2>&1)
fi
expect_eq "sizes differ: status" 3 $?
expect_eq "sizes differ: message" "replay: tall.bmp differs from wide.bmp in 536821760 of \
536821761 pixels (sizes 1x32767 and 16383x1); differences in red in diff.bmp" "$msg"
expect_eq "sizes differ: diff.bmp" "16383 1 ff0000 ff0000" "$(od -A n -t u4 -j 18 -N 8 diff.bmp | \
    xargs) $(pixel diff.bmp 1 0) $(pixel diff.bmp 16382 0)"

# A difference picture that cannot be written is told as such.
msg=$("$compare" wide.bmp tall.bmp no-folder/diff.bmp 2>&1)
expect_eq "diff not written: status" 3 $?
expect_match "diff not written: message" \
    "in 536821760 of 536821761 pixels .*; cannot write no-folder/diff.bmp: No such file or directory$" "$msg"

# Nothing to compare with, or a program that failed: no comparison.
msg=$("$REPLAY" --compare missing.bmp --script-text "key a" -- "$PROBE" 2>&1 >/dev/null)
expect_eq "missing reference: status" 66 $?
expect_match "missing reference: message" "cannot read the reference picture missing.bmp" "$msg"
"$REPLAY" --compare reference.bmp --script-text "key q" -- "$PROBE" >/dev/null 2>&1
expect_eq "failing program: its status" 7 $?

finish
