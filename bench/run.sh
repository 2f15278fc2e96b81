#!/bin/sh
# Frame-time benchmark of the demo on Mesa llvmpipe, headless at 640x480, and
# the frame table again at 1440x1080 (BIG_SIZE), the 4:3 picture of a 1080p screen.
#
#   bench/run.sh [BUILD_DIR] [OUT.json]
#
# Runs every measurement twice: on all cores of the machine, then on two
# (taskset -c 0,1 with LP_NUM_THREADS=2). SDL12COMPAT_OPENGL_SCALING is pinned
# to 0 (sdl12-compat otherwise draws into an FBO and scales it on every swap);
# one extra run of the frame table with the default scaling shows the difference.
# Writes OUT.json (default bench/results/latest.json), the whole-timeline
# curve bench/frame_time.png, and prints the tables.
# Knobs: BIG_SIZE (1440x1080), SAMPLES (frames per window, 40), REPS (timed draws per frame, 3),
# EVERY (every N-th 60 fps frame on the curve, 4), STARTUPS (start-up runs, 7),
# CAPTURE=0 skips the capture, CAPTURE_END / CAPTURE_END_TWO_CORES (ms) set how
# much of the demo it renders (the whole run / the first minute on two cores).
# First it installs what is missing of the tests' packages and gnuplot, jq and bc
# (scripts/install-deps.sh bench), so nothing is installed once measuring began.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../scripts/install-deps.sh" bench
build=${1:-$here/../build}
out=${2:-$here/results/latest.json}
samples=${SAMPLES:-40}
reps=${REPS:-3}
every=${EVERY:-4}
startups=${STARTUPS:-7}
mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL12COMPAT_OPENGL_SCALING=0
cores=$(nproc)
echo "machine: $cores cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"

# The streams and CountOnly figures do not depend on the GL: record them once.
"$build/nv_bench_cpu" --samples "$samples" --reps "$reps" "$tmp/streams.bin" "$tmp/cpu.tsv"

run_config() {  # name, capture end (ms), then the command prefix that pins the cores
    name=$1
    capture_end=$2
    shift 2
    echo
    echo "== $name: frame times per window (ms; frame = clear + windows + swap + glFinish)"
    "$@" "$build/nv_bench_gl" frames --samples "$samples" --reps "$reps" "$tmp/cpu.tsv" "$tmp/streams.bin" "$tmp/frames_$name.json"
    for i in $(seq "$startups"); do
        "$@" "$build/nv_bench_gl" startup "$tmp/startup_${name}_$i.json"
    done
    jq -s '{runs: length, total_ms: (map(.total_ms) | sort | .[length / 2 | floor]),
            total_ms_min: (map(.total_ms) | min), total_ms_max: (map(.total_ms) | max),
            steps_median: ([.[].steps] | transpose | map({step: .[0].step, ms: (map(.ms) | sort | .[length / 2 | floor])}))}' \
        "$tmp"/startup_"$name"_*.json >"$tmp/startup_$name.json"
    echo "start-up (median of $startups): $(jq -r '"\(.total_ms) ms (\(.total_ms_min) ... \(.total_ms_max)); largest step: " +
        (.steps_median | max_by(.ms) | "\(.step) \(.ms) ms")' "$tmp/startup_$name.json")"
    "$@" "$build/nv_bench_gl" timeline "$every" "$tmp/timeline_$name.tsv"
    if [ "${CAPTURE:-1}" != 0 ]; then
        frames=$((capture_end * 60 / 1000 + 1))
        start=$(date +%s.%N)
        "$@" "$build/nimbus-vale" --capture "$tmp/demo.mkv" --end "$capture_end" 2>"$tmp/capture_$name.log"
        end=$(date +%s.%N)
        secs=$(echo "$end - $start" | bc)
        echo "capture 0 ... $capture_end ms at 60 fps to .mkv (x264 + audio): $frames frames in $secs s," \
            "$(echo "scale=1; $frames / $secs" | bc) fps, $(echo "scale=2; $capture_end / 1000 / $secs" | bc) x real time"
        jq -n --argjson s "$secs" --argjson f "$frames" --argjson e "$capture_end" \
            '{end_ms: $e, seconds: $s, frames: $f, fps: ($f / $s), times_real_time: ($e / 1000 / $s)}' >"$tmp/capture_$name.json"
    else
        echo '{}' >"$tmp/capture_$name.json"
    fi
}

run_config all_cores "${CAPTURE_END:-299999}" env

big=${BIG_SIZE:-1440x1080}
echo
echo "== all cores at $big: frame times per window (the frames recorded at that size: points and lines scaled)"
"$build/nv_bench_cpu" --samples "$samples" --reps "$reps" --size "$big" "$tmp/streams_big.bin" "$tmp/cpu_big.tsv"
"$build/nv_bench_gl" frames --samples "$samples" --reps "$reps" --size "$big" "$tmp/cpu_big.tsv" "$tmp/streams_big.bin" "$tmp/frames_big.json"
pixels=$(echo "$big" | awk -Fx '{printf "%.2f", $1 * $2 / (640 * 480)}')
echo "frame time at $big over 640x480, per window ($pixels times the pixels):"
jq -r --slurpfile b "$tmp/frames_big.json" '.windows as $s | [range(0; $s | length)] | map(
        "\($s[.].name): \(($b[0].windows[.].frame_ms_median / $s[.].frame_ms_median * 100 | round) / 100) x" +
        " (floor \(($b[0].windows[.].floor_ms_median / $s[.].floor_ms_median * 100 | round) / 100) x," +
        " fill \(($s[.].fill_share * 100) | round) % -> \(($b[0].windows[.].fill_share * 100) | round) %)") | .[]' \
    "$tmp/frames_all_cores.json"
LP_NUM_THREADS=2 run_config two_cores "${CAPTURE_END_TWO_CORES:-60000}" taskset -c 0,1

echo
echo "== all cores, default sdl12-compat scaling (SDL12COMPAT_OPENGL_SCALING unset)"
env -u SDL12COMPAT_OPENGL_SCALING "$build/nv_bench_gl" frames --samples "$samples" --reps "$reps" "$tmp/cpu.tsv" "$tmp/streams.bin" "$tmp/frames_scaling.json"

jq -n --slurpfile fa "$tmp/frames_all_cores.json" --slurpfile ft "$tmp/frames_two_cores.json" \
    --slurpfile fs "$tmp/frames_scaling.json" --slurpfile fb "$tmp/frames_big.json" --arg big "$big" \
    --slurpfile sa "$tmp/startup_all_cores.json" --slurpfile st "$tmp/startup_two_cores.json" \
    --slurpfile ca "$tmp/capture_all_cores.json" --slurpfile ct "$tmp/capture_two_cores.json" \
    --arg date "$(date -u +%FT%TZ)" --arg load "$(cut -d' ' -f1-3 /proc/loadavg)" \
    '{date: $date, load_after: $load,
      all_cores: {frames: $fa[0], startup: $sa[0], capture: $ca[0]},
      two_cores: {frames: $ft[0], startup: $st[0], capture: $ct[0]},
      all_cores_default_scaling: {frames: $fs[0]},
      all_cores_big: {size: $big, frames: $fb[0]}}' >"$out"
cp "$tmp/timeline_all_cores.tsv" "$tmp/timeline_two_cores.tsv" "$(dirname "$out")/"
echo "wrote $out"

# The curve over the whole run, the window starts marked.
marks=$(jq -r '.all_cores.frames.windows[] | "set arrow from \(.start_ms / 1000), graph 0 to \(.start_ms / 1000), graph 1 nohead lc rgb \"#bbbbbb\"; set label \"\(.window)\" at \(.start_ms / 1000 + 0.7), graph 0.97 font \",8\";"' "$out")
gnuplot <<GP
set terminal pngcairo size 1000,360 font ",10"
set output "$here/frame_time.png"
set xlabel "demo time (s)"
set ylabel "frame time (ms)"
set xrange [0:300]
set yrange [0:*]
set key at graph 0.99, graph 0.93 right opaque box
$marks
set arrow from 0, 16.67 to 300, 16.67 nohead dt 2 lc rgb "#cc0000"
plot "$tmp/timeline_all_cores.tsv" using (\$1/1000):2 with lines lw 1 lc rgb "#1f77b4" title "all $cores cores", \
     "$tmp/timeline_two_cores.tsv" using (\$1/1000):2 with lines lw 1 lc rgb "#ff7f0e" title "2 cores (LP\\\\_NUM\\\\_THREADS=2)"
GP
echo "wrote $here/frame_time.png"
