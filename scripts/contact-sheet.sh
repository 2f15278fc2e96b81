#!/usr/bin/env bash
# Makes docs/contact-sheet.png: one frame from each of the fifteen timeline
# windows, labelled with its time, by the demo's own capture.
# Usage: scripts/contact-sheet.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh contact-sheet  # ImageMagick's montage, if missing
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A moment inside each window where its scene is in full view.
times=(12000 28600 51500 73000 87500 94000 114000 130600 150500 175500 204000 229000 250000 270000 296000)
names=("credits" "star burst" "atoms" "chains" "helices" "cluster" "cells" "automaton" "web and grass"
       "jellyfish" "monolith field" "meadow" "rising city" "portraits" "greetings")
args=()
for i in "${!times[@]}"; do
    t=${times[$i]}
    "$build/nimbus-vale" --capture "$work/$i.png" --start "$t" 2>/dev/null
    label=$(awk -v t="$t" -v n="${names[$i]}" 'BEGIN { printf "%d:%06.3f  %s", int(t / 60000), (t % 60000) / 1000, n }')
    args+=(-label "$label" "$work/$i.png")
done
# 256 colours keep the committed picture small.
montage "${args[@]}" -tile 5x3 -geometry 256x192+4+4 -pointsize 14 -background '#202020' -fill white \
    -colors 256 PNG8:docs/contact-sheet.png
echo "wrote docs/contact-sheet.png"
