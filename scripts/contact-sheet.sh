#!/usr/bin/env bash
# Makes docs/contact-sheet.png: one frame from each timeline window, at the
# moment the timeline table gives for it (its scene in full view), labelled
# with its time and name, by the demo's own capture.
# Usage: scripts/contact-sheet.sh [BUILD_DIR]   (BUILD_DIR/timeline.tsv is the table)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh contact-sheet  # ImageMagick's montage, if missing
[ -f "$build/timeline.tsv" ] || { echo "no $build/timeline.tsv: build the project first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=()
i=0
while IFS=$'\t' read -r kind _start _end t name; do
    [ "$kind" = window ] || continue
    "$build/nimbus-vale" --capture "$work/$i.png" --start "$t" 2>/dev/null
    label=$(awk -v t="$t" -v n="$name" 'BEGIN { printf "%d:%06.3f  %s", int(t / 60000), (t % 60000) / 1000, n }')
    args+=(-label "$label" "$work/$i.png")
    i=$((i + 1))
done <"$build/timeline.tsv"
# Five frames a row; 256 colours keep the committed picture small.
montage "${args[@]}" -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -tile 5x -geometry 256x192+4+4 -pointsize 14 -background '#202020' -fill white \
    -colors 256 PNG8:docs/contact-sheet.png
echo "wrote docs/contact-sheet.png ($i frames)"
