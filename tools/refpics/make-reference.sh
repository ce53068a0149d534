#!/usr/bin/env bash
# make-reference.sh REFPICS FONTSHEET DOCS_DIR [--check]
#
# Writes DOCS_DIR/reference.md, its pictures DOCS_DIR/ref/*.png (three times
# their size) and the font sheet DOCS_DIR/font.png (twice its size), all drawn
# by the library through the two tools. With --check it writes nothing and
# fails when any of them differs from what the tools make now (pictures are
# compared pixel by pixel).
set -euo pipefail
refpics=$1 fontsheet=$2 docs=$3 mode=${4:-write}
for tool in convert compare; do
  command -v "$tool" >/dev/null || { echo "make-reference: ImageMagick's $tool is needed"; exit 77; }
done
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$refpics" "$work"
"$fontsheet" "$work/font.bmp"
mkdir "$work/ref"
# PNGs without time stamps, so that the same picture gives the same file.
png() { convert "$1" -scale "$2" -strip -define png:exclude-chunks=date,time "$3"; }
for bmp in "$work"/*.bmp; do
  name=$(basename "$bmp" .bmp)
  case "$name" in
    font) png "$bmp" 200% "$work/font.png" ;;
    picture|sprite) ;;  # the files the save and load examples write
    *) png "$bmp" 300% "$work/ref/$name.png" ;;
  esac
done

if [ "$mode" != --check ]; then
  mkdir -p "$docs"
  rm -rf "$docs/ref"
  cp -r "$work/ref" "$docs/ref"
  cp "$work/reference.md" "$work/font.png" "$docs/"
  echo "make-reference: wrote $docs/reference.md, $docs/font.png and $(ls "$work/ref" | wc -l) pictures in $docs/ref"
  exit 0
fi

stale=0
diff -u "$docs/reference.md" "$work/reference.md" || stale=1
if [ "$(cd "$docs/ref" 2>/dev/null && ls)" != "$(cd "$work/ref" && ls)" ]; then
  echo "make-reference: the pictures in $docs/ref are not the ones the examples make"
  stale=1
fi
for new in "$work/font.png" "$work"/ref/*.png; do
  old=$docs/${new#"$work"/}
  [ -e "$old" ] || continue
  if ! differ=$(compare -metric AE "$old" "$new" null: 2>&1); then
    echo "make-reference: $old differs in $differ pixels from what the library draws now"
    stale=1
  fi
done
if ((stale)); then
  echo "make-reference: out of date; build the 'reference' target to write them again"
  exit 1
fi
echo "make-reference: reference.md, font.png and the pictures are up to date"
