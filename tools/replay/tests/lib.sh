# Shared by the replay tests: a fresh work folder and a few checks.
# Each test runs from CTest with REPLAY, PROBE, PROBE_ASAN, WORK, TEST_NAME set.
set -u
work=$WORK/$TEST_NAME
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
    if [[ $2 != "$3" ]]; then
        fail "$1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /' >&2
    fi
}

# expect_match WHAT REGEX TEXT
expect_match() {
    [[ $3 =~ $2 ]] || fail "$1: /$2/ not found in: $3"
}

# pixel BMP X Y: the RRGGBB colour of a pixel of a 24-bit BMP as SDL saves it.
pixel() {
    local w h off row
    w=$(od -A n -t u4 -j 18 -N 4 "$1" | tr -d ' ')
    h=$(od -A n -t u4 -j 22 -N 4 "$1" | tr -d ' ')
    off=$(od -A n -t u4 -j 10 -N 4 "$1" | tr -d ' ')
    row=$(((w * 3 + 3) / 4 * 4))
    od -A n -t x1 -j $((off + (h - 1 - $3) * row + $2 * 3)) -N 3 "$1" |
        awk '{ print $3 $2 $1 }'
}

# blank_bmp W H FILE: a black 24-bit BMP of any size, written directly.
blank_bmp() {
    local row=$((($1 * 3 + 3) / 4 * 4)) size
    size=$((row * $2))
    { printf BM; le32 $((54 + size)) 0 54 40 "$1" "$2"; printf '\x01\x00\x18\x00'
      le32 0 "$size" 2835 2835 0 0; head -c "$size" /dev/zero; } >"$3"
}
le32() {
    local v
    for v; do
        printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) \
            $((v >> 16 & 255)) $((v >> 24 & 255)))"
    done
}

# as_user CMD...: runs CMD as an unprivileged user, since root may write
# anywhere; fails when that cannot be done here.
as_user() {
    if [[ $(id -u) != 0 ]]; then "$@"
    else setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; fi
}

finish() {
    if [[ $failures -gt 0 ]]; then
        echo "$TEST_NAME: $failures check(s) failed"
        exit 1
    fi
    echo "$TEST_NAME: all checks passed"
}
