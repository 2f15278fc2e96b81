#!/bin/sh
# Capture benchmark: how fast `nimbus-vale --capture` renders a video, with the
# stretches and GL threads it chooses itself.
#
#   bench/capture.sh [BUILD_DIR] [OUT.json]
#
# Three runs, each to .mkv (x264 and the soundtrack through ffmpeg):
#   all_cores         the whole demo at 640x480 on every core of the machine
#   two_cores         the same on two cores (taskset -c 0,1: the program sees
#                     two usable cores and chooses for them)
#   heavy_minute_hd   140-200 s, the heaviest minute, at 1920x1080 on every core
# Writes OUT.json (default bench/results/capture.json) and prints a table.
# A benchmark, not a test: the figures depend on the machine and its load,
# which is recorded with each.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=${2:-$here/results/capture.json}
mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy
unset LP_NUM_THREADS
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

run() {  # name, start ms, end ms, size, then the command prefix that pins the cores
    name=$1 start=$2 end=$3 size=$4
    shift 4
    load_before=$(cut -d' ' -f1 /proc/loadavg)
    t0=$(date +%s.%N)
    "$@" "$build/nimbus-vale" --capture "$tmp/$name.mkv" --start "$start" --end "$end" --size "$size" 2>"$tmp/$name.log"
    t1=$(date +%s.%N)
    load_after=$(cut -d' ' -f1 /proc/loadavg)
    secs=$(echo "$t1 - $t0" | bc)
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$tmp/$name.mkv")
    shape=$(grep -m1 '^nimbus-vale: rendering' "$tmp/$name.log")
    stretches=$(echo "$shape" | sed -n 's/.* as \([0-9]*\) stretches.*/\1/p')
    [ -n "$stretches" ] || stretches=1
    threads=$(echo "$shape" | sed -n 's/.*, \([0-9]*\) GL thread.*/\1/p')
    jq -n --arg name "$name" --argjson from "$start" --argjson to "$end" --arg size "$size" \
        --argjson s "$secs" --argjson f "$frames" --argjson n "$stretches" --argjson t "${threads:-0}" \
        --argjson lb "$load_before" --argjson la "$load_after" --arg cores "$*" \
        '{name: $name, start_ms: $from, end_ms: $to, size: $size, pinning: $cores, seconds: $s, frames: $f,
          fps: ($f / $s), times_real_time: (($to - $from) / 1000 / $s), stretches: $n, gl_threads: $t,
          load_before: $lb, load_after: $la}' >"$tmp/$name.json"
    jq -r '"\(.name): \(.frames) frames in \(.seconds | . * 10 | round / 10) s, \(.fps | . * 10 | round / 10) fps, " +
           "\(.times_real_time | . * 100 | round / 100)x real time; \(.stretches) stretches, \(.gl_threads) GL threads " +
           "each; load \(.load_before) -> \(.load_after)"' "$tmp/$name.json"
}

run all_cores 0 300000 640x480 env
run two_cores 0 300000 640x480 taskset -c 0,1
run heavy_minute_hd 140000 200000 1920x1080 env

jq -s --arg date "$(date -u +%FT%TZ)" --arg cpu "$(nproc)" '{date: $date, cores: ($cpu | tonumber), runs: .}' \
    "$tmp/all_cores.json" "$tmp/two_cores.json" "$tmp/heavy_minute_hd.json" >"$out"
echo "wrote $out"
