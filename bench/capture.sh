#!/bin/sh
# Capture benchmark: how fast `nimbus-vale --capture` renders a video, with the
# stretches and GL threads it chooses itself.
#
#   bench/capture.sh [BUILD_DIR] [OUT.json] [RUN...]
#
# RUN names the runs to take (default: all five below); with a subset, OUT.json
# keeps the earlier figures of the runs left out.
#
# Three runs, each to .mkv (x264 and the soundtrack through ffmpeg):
#   all_cores         the whole demo at 640x480 on every core of the machine
#   two_cores         the same on two cores (taskset -c 0,1: the program sees
#                     two usable cores and chooses for them)
#   heavy_minute_hd   140-200 s, the heaviest minute, at 1920x1080 on every core
# and two figures of a stretch's start-up and memory:
#   first_frame_at_280s  one frame directory at 280 s: start-up, the exact
#                        replay of the 16 800 frames before it, the frame
#   huge_frames_memory   160-161 s at 8192x8192 as PNG frames, twelve stretches
#                        asked for and as many as the memory holds run: peak
#                        resident memory summed over every process of the
#                        capture (sampled every 0.2 s)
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
    if ! "$@" "$build/nimbus-vale" --capture "$tmp/$name.mkv" --start "$start" --end "$end" --size "$size" \
        2>"$tmp/$name.log"; then
        # A failed run says why (its log is in the temporary directory, which goes).
        echo "$name: the capture failed (load $(cut -d' ' -f1 /proc/loadavg)); the end of its output:"
        tr '\r' '\n' <"$tmp/$name.log" | grep -v '^nimbus-vale: [0-9]* of ' | tail -n 20
        exit 1
    fi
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
        '{name: $name, date: (now | todate), start_ms: $from, end_ms: $to, size: $size, pinning: $cores, seconds: $s, frames: $f,
          fps: ($f / $s), times_real_time: (($to - $from) / 1000 / $s), stretches: $n, gl_threads: $t,
          load_before: $lb, load_after: $la}' >"$tmp/$name.json"
    jq -r '"\(.name): \(.frames) frames in \(.seconds | . * 10 | round / 10) s, \(.fps | . * 10 | round / 10) fps, " +
           "\(.times_real_time | . * 100 | round / 100)x real time; \(.stretches) stretches, \(.gl_threads) GL threads " +
           "each; load \(.load_before) -> \(.load_after)"' "$tmp/$name.json"
}

# Runs a command, prints its peak resident memory in MiB summed over it and
# its descendants, sampled every 0.2 s.
peak_rss() {
    "$@" &
    root=$!
    peak=0
    while kill -0 "$root" 2>/dev/null; do
        all=$root frontier=$root
        while [ -n "$frontier" ]; do
            next=
            for p in $frontier; do next="$next $(ps -o pid= --ppid "$p" || true)"; done
            frontier=$(echo $next)
            all="$all $frontier"
        done
        sum=$(for p in $all; do awk '/^VmRSS:/ {print $2}' "/proc/$p/status" 2>/dev/null; done | awk '{s += $1} END {print s + 0}')
        [ "$sum" -gt "$peak" ] && peak=$sum
        sleep 0.2
    done
    wait "$root" || return 1
    echo $((peak / 1024))
}

startup_figures() {
    load=$(cut -d' ' -f1 /proc/loadavg)
    t0=$(date +%s.%N)
    "$build/nimbus-vale" --capture "$tmp/late/" --start 280000 --end 280000 2>"$tmp/late.log"
    t1=$(date +%s.%N)
    late=$(echo "$t1 - $t0" | bc)
    echo "first_frame_at_280s: $late s; load $load"
    load_huge=$(cut -d' ' -f1 /proc/loadavg)
    mib=$(peak_rss "$build/nimbus-vale" --capture "$tmp/huge/" --size 8192x8192 --start 160000 --end 161000 \
        --jobs 12 2>"$tmp/huge.log")
    rm -rf "$tmp/huge"
    shape=$(grep -m1 '^nimbus-vale: rendering' "$tmp/huge.log" || true)
    huge_stretches=$(echo "$shape" | sed -n 's/.* as \([0-9]*\) stretches.*/\1/p')
    echo "huge_frames_memory: $mib MiB at 8192x8192, ${huge_stretches:-1} stretches; load $load_huge"
    jq -n --argjson late "$late" --argjson load "$load" --argjson mib "$mib" --argjson n "${huge_stretches:-1}" \
        --argjson lh "$load_huge" \
        '{first_frame_at_280s: {seconds: $late, load_before: $load},
          huge_frames_memory: {size: "8192x8192", start_ms: 160000, end_ms: 161000, jobs: 12, peak_rss_mib: $mib,
                               stretches: $n, load_before: $lh}}' >"$tmp/startup.json"
}

if [ $# -ge 2 ]; then shift 2; else shift $#; fi
wanted=${*:-all_cores two_cores heavy_minute_hd first_frame_at_280s huge_frames_memory}
wants() { case " $wanted " in *" $1 "*) return 0 ;; esac; return 1; }
wants all_cores && run all_cores 0 300000 640x480 env
wants two_cores && run two_cores 0 300000 640x480 taskset -c 0,1
wants heavy_minute_hd && run heavy_minute_hd 140000 200000 1920x1080 env
if wants first_frame_at_280s || wants huge_frames_memory; then startup_figures; fi

# The runs taken now, over the earlier figures of those left out.
old=$tmp/old.json
if [ -f "$out" ]; then cp "$out" "$old"; else echo '{"runs": []}' >"$old"; fi
for name in all_cores two_cores heavy_minute_hd; do
    [ -f "$tmp/$name.json" ] || jq "[.runs[] | select(.name == \"$name\")][0]" "$old" >"$tmp/$name.json"
done
[ -f "$tmp/startup.json" ] || jq '{first_frame_at_280s, huge_frames_memory}' "$old" >"$tmp/startup.json"
jq -s --arg date "$(date -u +%FT%TZ)" --arg cpu "$(nproc)" \
    '{date: $date, cores: ($cpu | tonumber), runs: [.[0:3][] | select(. != null)]} + .[3]' \
    "$tmp/all_cores.json" "$tmp/two_cores.json" "$tmp/heavy_minute_hd.json" "$tmp/startup.json" >"$out"
echo "wrote $out"
