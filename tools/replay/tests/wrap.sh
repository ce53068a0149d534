# --wrap takes a command with arguments, split as a shell splits words, and
# --wrap-arg adds words as they are; the wrap command keeps the real clock,
# the program under it gets the virtual one.
. "$(dirname "$0")/lib.sh"

script="tick; key t; key escape"
plain=$("$REPLAY" --frames none --script-text "$script" -- "$CLOCKS")

# The wrapper prints its $0 (a quoted word with a blank) and the real year,
# then runs the program.
wrap="sh -c 'printf \"%s|%s\\n\" \"\$0\" \"\$(date -u +%Y)\" >&2; exec \"\$@\"' 'two words'"
out=$("$REPLAY" --frames none --wrap "$wrap" --script-text "$script" -- "$CLOCKS" 2>err.txt)
expect_eq "--wrap: status" 0 $?
expect_eq "--wrap: the program's clocks" "$plain" "$out"
expect_match "--wrap: the wrapper's words and real clock" "^two words\|20[2-9][0-9]$" "$(cat err.txt)"

# --wrap-arg: each word as it is, quotes included, after --wrap's words.
out=$("$REPLAY" --frames none --wrap "sh -c" --wrap-arg 'printf "%s\n" "$0" >&2; exec "$@"' \
      --wrap-arg "it's \"one\" word" --script-text "$script" -- "$CLOCKS" 2>err.txt)
expect_eq "--wrap-arg: status" 0 $?
expect_eq "--wrap-arg: the program's clocks" "$plain" "$out"
expect_eq "--wrap-arg: the words" "it's \"one\" word" "$(cat err.txt)"

# Shell words: quotes, escapes and blanks, as the wrapper gets them.
words() { "$REPLAY" --frames none --wrap "$1" --script-text "key escape" -- "$PROBE" 2>&1 >/dev/null; }
show='sh -c '\''printf "<%s>" "$@" >&2; echo >&2'\'' sh'
while IFS='|' read -r given expected; do
    expect_eq "--wrap words of: $given" "$expected<$PROBE>" "$(words "$show $given")"
done <<'TABLE'
a  b|<a><b>
'a  b' "c d"|<a  b><c d>
"\" \\ \$ \`" "\x"|<" \ $ `><\x>
a\ b \'|<a b><'>
''|<>
TABLE

msg=$("$REPLAY" --frames none --wrap "sh -c 'exec \"\$@\"" --script-text "key escape" -- "$PROBE" 2>&1)
expect_eq "unclosed quote: status" 64 $?
expect_eq "unclosed quote: message" "replay: --wrap: a quote is not closed in \"sh -c 'exec \"\$@\"\"" "$msg"

finish
