#!/bin/sh
# Slow checks of the generated soundtrack with two independent players.
#   check_music.sh BUILD_DIR
# needs music.xm, timeline.tsv (the timeline table, tools/timeline) and
# music/measure_onsets (tools/music) in BUILD_DIR; uses xmp, openmpt123 and sox.
# Exits non-zero when a check fails.
set -eu
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
build=${1:?usage: check_music.sh BUILD_DIR}
xm=$build/music.xm
measure=$(find "$build" -name measure_onsets -type f -perm -u+x | head -n 1)
mixer=$(find "$build" -name nv_render_soundtrack -type f -perm -u+x | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

timeline=$build/timeline.tsv
[ -f "$xm" ] || { echo "FAIL: $xm missing"; exit 1; }
[ -f "$timeline" ] || { echo "FAIL: $timeline missing"; exit 1; }
[ -n "$measure" ] || { echo "FAIL: measure_onsets not built"; exit 1; }
[ -n "$mixer" ] || { echo "FAIL: nv_render_soundtrack not built"; exit 1; }

# Load checks: neither tool may warn; both CLIs exit 0 even on bad files.
openmpt123 --info "$xm" >"$work/openmpt.txt" 2>&1 || true
grep -q '^Type\.*: xm' "$work/openmpt.txt" || bad "openmpt123 did not load the module"
grep -qi 'warning' "$work/openmpt.txt" && bad "openmpt123 warns: $(grep -i warning "$work/openmpt.txt")"
xmp --load-only -v "$xm" >"$work/xmp.txt" 2>&1 || true
grep -q 'XM 1.04' "$work/xmp.txt" || bad "xmp did not load the module"
grep -qiE 'warning|error|unrecognized' "$work/xmp.txt" && bad "xmp complains: $(grep -iE 'warning|error|unrecognized' "$work/xmp.txt")"

# Lengths: openmpt123 reports milliseconds; xmp's exact length is that of its render.
openmpt_len=$(sed -n 's/^Duration\.*: *\([0-9]*\):\([0-9.]*\).*/\1 \2/p' "$work/openmpt.txt" | awk '{printf "%.3f", $1 * 60 + $2}')
xmp -q -o "$work/xmp.wav" "$xm" >/dev/null 2>&1 || true
xmp_len=$(soxi -D "$work/xmp.wav")
echo "openmpt123 length: $openmpt_len s"
echo "xmp length:        $xmp_len s ($(sed -n 's/^Duration *: *//p' "$work/xmp.txt"))"
awk -v a="$openmpt_len" -v b="$xmp_len" 'BEGIN { exit !(a >= 300 && b >= 300) }' || bad "song shorter than 300 s"
awk -v a="$openmpt_len" -v b="$xmp_len" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.5) }' ||
  bad "players disagree on the length"

# Full-length render: peak level and the accents.
cp "$xm" "$work/music.xm"
openmpt123 --render --output-type wav --no-float --dither 0 --samplerate 44100 --force "$work/music.xm" >/dev/null 2>&1 || true
# The accents of the timeline table: every pulse, and of the shiver its first swing (the
# two softer ones ride on its ringing and make no onset of their own).
# shellcheck disable=SC2046  # one argument per accent time
"$measure" "$work/music.xm.wav" $(awk -F '\t' '$1 == "accent" && ($3 != "shiver" || !shiver++) { print $2 }' "$timeline") \
  >"$work/onsets.txt"
cat "$work/onsets.txt"
peak=$(sed -n 's/^peak_dbfs //p' "$work/onsets.txt")
awk -v p="$peak" 'BEGIN { exit !(p < -1.0) }' || bad "openmpt123 render peaks at $peak dBFS (limit -1)"
xmp_peak=$("$measure" "$work/xmp.wav" | sed -n 's/^peak_dbfs //p')
echo "xmp render peak_dbfs $xmp_peak"
awk '$1 == "onset" { e = $4; if ($3 == "none") { print "no onset near " $2; bad = 1 } else { if (e < 0) e = -e; if (e > 15) { print "onset " $2 " off by " $4 " ms"; bad = 1 } } }
     END { exit bad }' "$work/onsets.txt" || bad "accents missing or late"

# Loudness (EBU R128) of the three renders, each player at its default
# settings: the mixer's, which a viewer hears, at -16 +-1 LUFS integrated with
# a true peak at or below -1 dBTP and the loudness range of the score (5.8 LU
# when the mix was set); no player clips.
loudness() {
    ffmpeg -nostdin -hide_banner -nostats -i "$1" -af ebur128=peak=true+sample -f null - 2>&1 | awk '
        /Integrated loudness:/ { s = "I" } /Loudness range:/ { s = "LRA" } /True peak:/ { s = "TP" } /Sample peak:/ { s = "SP" }
        s == "I" && $1 == "I:" { i = $2 } s == "LRA" && $1 == "LRA:" { l = $2 }
        s == "TP" && $1 == "Peak:" { t = $2 } s == "SP" && $1 == "Peak:" { p = $2 }
        END { print i, l, t, p }'
}
"$mixer" "$xm" "$work/mixer.wav" 2>"$work/mixer.txt" || bad "the mixer cannot render the module: $(cat "$work/mixer.txt")"
cp "$xm" "$work/openmpt-default.xm"
openmpt123 --render "$work/openmpt-default.xm" >/dev/null 2>&1 || true
mv "$work/openmpt-default.xm.wav" "$work/openmpt-default.wav" 2>/dev/null || bad "openmpt123 did not render at its defaults"
for render in mixer xmp openmpt-default; do
    set -- $(loudness "$work/$render.wav")
    printf '%-16s %6s LUFS  LRA %4s LU  true peak %5s dBTP  sample peak %5s dBFS\n' "$render:" "$1" "$2" "$3" "$4"
    awk -v p="$4" 'BEGIN { exit !(p < 0) }' || bad "the $render render clips (sample peak $4 dBFS)"
    if [ $render = mixer ]; then
        awk -v i="$1" 'BEGIN { exit !(i >= -17 && i <= -15) }' || bad "the mixer's render at $1 LUFS (-16 +-1)"
        awk -v t="$3" 'BEGIN { exit !(t <= -1) }' || bad "the mixer's render has a true peak of $3 dBTP (at most -1)"
        awk -v l="$2" 'BEGIN { exit !(l >= 4.8 && l <= 6.8) }' || bad "the mixer's render has a loudness range of $2 LU (5.8 +-1)"
    fi
done

# Loudness per section of the render, for the record.
echo "section levels (openmpt123 render, RMS dBFS):"
# shellcheck disable=SC2046  # the section boundaries: every window's start, the last one's end, the song's end
set -- $(awk -F '\t' '$1 == "window" { print $2 / 1000; end = $3 } END { print end / 1000 }' "$timeline") \
  "$(soxi -D "$work/music.xm.wav" | awk '{ printf "%g", $1 }')"
while [ $# -ge 2 ]; do
  rms=$(sox "$work/music.xm.wav" -n trim "$1" "=$2" stat 2>&1 | awk '/RMS +amplitude/ { printf "%.1f", 20 * log($3) / log(10) }')
  printf '  %6s - %6s s  %s\n' "$1" "$2" "$rms"
  shift
done

[ $fail -eq 0 ] && echo "check_music: all checks passed"
exit $fail
