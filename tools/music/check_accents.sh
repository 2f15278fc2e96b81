#!/bin/sh
# Every sync accent of the timeline table stands out of the soundtrack the demo's
# mixer plays: among the 400 frames of 5 ms in the second around it, its onset
# (the rise of log energy, onsets.h) is one of the strongest 5 %.
#   check_accents.sh BUILD_DIR
# needs timeline.tsv, music.xm, nv_render_soundtrack and music/measure_onsets in
# BUILD_DIR. Exits non-zero when an accent is lost in the music around it.
set -eu
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
build=${1:?usage: check_accents.sh BUILD_DIR}
measure=$(find "$build" -name measure_onsets -type f -perm -u+x | head -n 1)
mixer=$(find "$build" -name nv_render_soundtrack -type f -perm -u+x | head -n 1)
timeline=$build/timeline.tsv
[ -f "$build/music.xm" ] || { echo "FAIL: $build/music.xm missing"; exit 1; }
[ -f "$timeline" ] || { echo "FAIL: $timeline missing"; exit 1; }
[ -n "$measure" ] || { echo "FAIL: measure_onsets not built"; exit 1; }
[ -n "$mixer" ] || { echo "FAIL: nv_render_soundtrack not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$mixer" "$build/music.xm" "$work/soundtrack.wav" 2>"$work/mixer.txt" ||
  { echo "FAIL: the mixer cannot render the module: $(cat "$work/mixer.txt")"; exit 1; }
awk -F '\t' '$1 == "accent" { print $2, $3 }' "$timeline" | sort -n >"$work/accents.txt"
[ -s "$work/accents.txt" ] || { echo "FAIL: no accents in $timeline"; exit 1; }
# shellcheck disable=SC2046  # one argument per accent time
"$measure" "$work/soundtrack.wav" $(cut -d ' ' -f 1 "$work/accents.txt") >"$work/onsets.txt"

echo "accents in the mixer's soundtrack, ranked among the onsets of the second around each:"
awk 'NR == FNR { kind[NR] = $2; count = NR; next }
     $1 == "rank" {
       limit = int($4 / 20)
       printf "  %9.1f ms  %-6s  rank %3d of %d (at most %d)  rise %5.1f dB\n", $2, kind[++n], $3, $4, limit, $5
       if ($3 < 1 || $3 > limit) lost = lost " " $2
     }
     END {
       if (n != count) { print "FAIL: measure_onsets ranked " n + 0 " of " count " accents"; exit 1 }
       if (lost != "") { print "FAIL: lost in the music around them:" lost " ms"; exit 1 }
       print "check_accents: every accent stands out"
     }' "$work/accents.txt" "$work/onsets.txt"
