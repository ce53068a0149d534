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

# Nothing to compare with, or a program that failed: no comparison.
msg=$("$REPLAY" --compare missing.bmp --script-text "key a" -- "$PROBE" 2>&1 >/dev/null)
expect_eq "missing reference: status" 66 $?
expect_match "missing reference: message" "cannot read the reference picture missing.bmp" "$msg"
"$REPLAY" --compare reference.bmp --script-text "key q" -- "$PROBE" >/dev/null 2>&1
expect_eq "failing program: its status" 7 $?

finish
