#!/usr/bin/env bash
# Measures what one captured frame of each timeline window costs in the video
# path (render, readback, hand-off to ffmpeg), as a stretch of a parallel
# capture renders it: one process, one GL raster thread. These figures, as
# ratios, place the boundaries of the stretches: they are the cost column of
# assets/timeline_table.h.
# Usage: bench/capture_costs.sh [BUILD_DIR] [FPS]   (a benchmark, not a test)
set -eu
build=${1:-build}
fps=${2:-10}
bin=$build/nimbus-vale
[ -f "$build/timeline.tsv" ] || { echo "no $build/timeline.tsv: build the project first"; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL12COMPAT_OPENGL_SCALING=0 LP_NUM_THREADS=${LP_NUM_THREADS:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" 2>/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
echo "# load average before: $(cut -d' ' -f1-3 /proc/loadavg); $fps fps, LP_NUM_THREADS=$LP_NUM_THREADS"
printf '# window\tms per frame\n'
while IFS=$'\t' read -r kind start end _view name; do
    [ "$kind" = window ] || continue
    # The same start twice, one frame and the whole window: the difference
    # is the window's frames alone, without start-up, history and soundtrack.
    one=$(seconds "$bin" --capture "$work/x.mkv" --start "$start" --end "$start" --fps "$fps" --jobs 1)
    all=$(seconds "$bin" --capture "$work/x.mkv" --start "$start" --end "$end" --fps "$fps" --jobs 1)
    frames=$(( (end - start) * fps / 1000 ))
    printf '%s\t%.1f\n' "$name" "$(echo "($all - $one) * 1000 / $frames" | bc -l)"
done <"$build/timeline.tsv"
echo "# load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
