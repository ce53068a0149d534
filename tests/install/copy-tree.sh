#!/usr/bin/env bash
# copy-tree.sh SOURCE_DIR DEST - a clean clone of the tree as it is now,
# uncommitted changes too (no build folders, nothing ignored): DEST becomes a
# git repository of its own holding it as one commit on branch main, tagged
# under-test, as a user would clone a published one.
set -euo pipefail
src=$1 dest=$2
mkdir -p "$dest"
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -xf - -C "$dest"
else
  tar -C "$src" --exclude='./build*' --exclude=node_modules -cf - . | tar -xf - -C "$dest"
fi
git -C "$dest" init -q
git -C "$dest" checkout -q -b main 2>/dev/null || true
git -C "$dest" add -A
git -C "$dest" -c user.name=skorn-test -c user.email=skorn-test@localhost commit -qm "the tree under test"
git -C "$dest" tag under-test
