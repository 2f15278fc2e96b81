#!/bin/sh
# Capture benchmark: how fast `nimbus-vale --capture` renders a video, with the
# stretches and GL threads it chooses itself.
#
#   bench/capture.sh [BUILD_DIR] [OUT.json] [RUN...]
#
# RUN names the runs to take (default: all of them below); with a subset,
# OUT.json keeps the earlier figures of the runs left out.
#
# Runs to .mkv (x264 and the soundtrack through ffmpeg):
#   all_cores         the whole demo at 640x480 on every core of the machine
#   two_cores         the same on two cores (taskset -c 0,1: the program sees
#                     two usable cores and chooses for them)
#   one_core          the same in one process on one core (taskset -c 0,
#                     --jobs 1), with its CPU time: the efficiency of
#                     all_cores is that CPU time over all_cores' wall time
#                     times the cores
#   heavy_minute_hd   140-200 s, the heaviest minute, at 1920x1080 on every core
#   one_second        1 s at 10 s and 1 s at 279 s (60 fps, each the median
#                     of three): what a late start costs
# and two figures of a piece's start-up and memory:
#   first_frame_at_280s  one frame directory at 280 s: start-up, the quick
#                        seek, the frame, and its soundtrack (mixed from 0
#                        beside them)
#   huge_frames_memory   160-161 s at 8192x8192 as PNG frames, twelve processes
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
JOBS=
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

run() {  # name, start ms, end ms, size, then the command prefix that pins the cores
    name=$1 start=$2 end=$3 size=$4
    shift 4
    load_before=$(cut -d' ' -f1 /proc/loadavg)
    t0=$(date +%s.%N)
    if ! /usr/bin/time -o "$tmp/$name.cpu" -f '%U %S' "$@" "$build/nimbus-vale" --capture "$tmp/$name.mkv" \
        --start "$start" --end "$end" --size "$size" ${JOBS:+--jobs "$JOBS"} 2>"$tmp/$name.log"; then
        # A failed run says why (its log is in the temporary directory, which goes).
        echo "$name: the capture failed (load $(cut -d' ' -f1 /proc/loadavg)); the end of its output:"
        tr '\r' '\n' <"$tmp/$name.log" | grep -v '^nimbus-vale: [0-9]* of ' | tail -n 20
        exit 1
    fi
    t1=$(date +%s.%N)
    load_after=$(cut -d' ' -f1 /proc/loadavg)
    secs=$(echo "$t1 - $t0" | bc)
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$tmp/$name.mkv")
    cpu=$(awk '{ print $1 + $2 }' "$tmp/$name.cpu")
    shape=$(grep -m1 '^nimbus-vale: rendering' "$tmp/$name.log")
    stretches=$(echo "$shape" | sed -n 's/.* \([0-9]*\) processes side by side.*/\1/p')
    pieces=$(echo "$shape" | sed -n 's/.* in \([0-9]*\) pieces.*/\1/p')
    # (A build from before the pieces said "as N stretches side by side".)
    [ -n "$stretches" ] || stretches=$(echo "$shape" | sed -n 's/.* as \([0-9]*\) stretches.*/\1/p')
    [ -n "$stretches" ] || stretches=1
    # ("no raster thread": none, counted as 0 below.)
    threads=$(echo "$shape" | sed -n 's/.*, \([0-9]*\) GL thread.*/\1/p')
    jq -n --arg name "$name" --argjson from "$start" --argjson to "$end" --arg size "$size" \
        --argjson s "$secs" --argjson f "$frames" --argjson n "$stretches" --argjson t "${threads:-0}" \
        --argjson lb "$load_before" --argjson la "$load_after" --arg cores "$*" --argjson cpu "$cpu" \
        --argjson p "${pieces:-1}" \
        '{name: $name, date: (now | todate), start_ms: $from, end_ms: $to, size: $size, pinning: $cores, seconds: $s, frames: $f,
          fps: ($f / $s), times_real_time: (($to - $from) / 1000 / $s), cpu_seconds: $cpu, stretches: $n, pieces: $p,
          gl_threads: $t, load_before: $lb, load_after: $la}' >"$tmp/$name.json"
    jq -r '"\(.name): \(.frames) frames in \(.seconds | . * 10 | round / 10) s, \(.fps | . * 10 | round / 10) fps, " +
           "\(.times_real_time | . * 100 | round / 100)x real time, \(.cpu_seconds | round) CPU-s; \(.stretches) processes, " +
           "\(.pieces) pieces, \(.gl_threads) GL threads each; load \(.load_before) -> \(.load_after)"' "$tmp/$name.json"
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

first_frame_figure() {
    load=$(cut -d' ' -f1 /proc/loadavg)
    t0=$(date +%s.%N)
    "$build/nimbus-vale" --capture "$tmp/late/" --start 280000 --end 280000 2>"$tmp/late.log"
    rm -rf "$tmp/late"
    t1=$(date +%s.%N)
    late=$(echo "$t1 - $t0" | bc)
    echo "first_frame_at_280s: $late s; load $load"
    jq -n --argjson late "$late" --argjson load "$load" \
        '{first_frame_at_280s: {seconds: $late, load_before: $load}}' >"$tmp/first_frame.json"
}

huge_frames_figure() {
    load_huge=$(cut -d' ' -f1 /proc/loadavg)
    mib=$(peak_rss "$build/nimbus-vale" --capture "$tmp/huge/" --size 8192x8192 --start 160000 --end 161000 \
        --jobs 12 2>"$tmp/huge.log")
    rm -rf "$tmp/huge"
    shape=$(grep -m1 '^nimbus-vale: rendering' "$tmp/huge.log" || true)
    huge_stretches=$(echo "$shape" | sed -n 's/.* \([0-9]*\) processes side by side.*/\1/p')
    echo "huge_frames_memory: $mib MiB at 8192x8192, ${huge_stretches:-1} stretches; load $load_huge"
    jq -n --argjson mib "$mib" --argjson n "${huge_stretches:-1}" --argjson lh "$load_huge" \
        '{huge_frames_memory: {size: "8192x8192", start_ms: 160000, end_ms: 161000, jobs: 12, peak_rss_mib: $mib,
                               stretches: $n, load_before: $lh}}' >"$tmp/huge_frames.json"
}

# The median wall time of three captures of 1 s from START ms.
one_second() {
    for i in 1 2 3; do
        t0=$(date +%s.%N)
        "$build/nimbus-vale" --capture "$tmp/second.mkv" --start "$1" --end $(($1 + 1000)) 2>"$tmp/second.log"
        t1=$(date +%s.%N)
        echo "$t1 - $t0" | bc
    done | sort -g | sed -n 2p
}

second_figures() {
    load=$(cut -d' ' -f1 /proc/loadavg)
    early=$(one_second 10000)
    late=$(one_second 279000)
    echo "one_second: 1 s at 10 s in $early s, 1 s at 279 s in $late s; load $load"
    jq -n --argjson early "$early" --argjson late "$late" --argjson load "$load" \
        '{one_second: {at_10s: $early, at_279s: $late, ratio: ($late / $early), load_before: $load}}' >"$tmp/second.json"
}

if [ $# -ge 2 ]; then shift 2; else shift $#; fi
wanted=${*:-all_cores two_cores one_core heavy_minute_hd one_second first_frame_at_280s huge_frames_memory}
wants() { case " $wanted " in *" $1 "*) return 0 ;; esac; return 1; }
wants all_cores && run all_cores 0 300000 640x480 env
wants two_cores && run two_cores 0 300000 640x480 taskset -c 0,1
if wants one_core; then JOBS=1; run one_core 0 300000 640x480 taskset -c 0; JOBS=; fi
wants heavy_minute_hd && run heavy_minute_hd 140000 200000 1920x1080 env
wants one_second && second_figures
wants first_frame_at_280s && first_frame_figure
wants huge_frames_memory && huge_frames_figure

# The runs taken now, over the earlier figures of those left out.
old=$tmp/old.json
if [ -f "$out" ]; then cp "$out" "$old"; else echo '{"runs": []}' >"$old"; fi
for name in all_cores two_cores one_core heavy_minute_hd; do
    [ -f "$tmp/$name.json" ] || jq "[.runs[] | select(.name == \"$name\")][0]" "$old" >"$tmp/$name.json"
done
[ -f "$tmp/first_frame.json" ] || jq '{first_frame_at_280s}' "$old" >"$tmp/first_frame.json"
[ -f "$tmp/huge_frames.json" ] || jq '{huge_frames_memory}' "$old" >"$tmp/huge_frames.json"
jq -s '.[0] + .[1]' "$tmp/first_frame.json" "$tmp/huge_frames.json" >"$tmp/startup.json"
[ -f "$tmp/second.json" ] || jq '{one_second}' "$old" >"$tmp/second.json"
# The efficiency of the capture on every core: the CPU time of the same
# capture in one process on one core, over the wall time times the cores.
jq -s --arg date "$(date -u +%FT%TZ)" --arg cpu "$(nproc)" \
    '{date: $date, cores: ($cpu | tonumber), runs: [.[0:4][] | select(. != null)]} + .[4] + .[5] |
     . + {efficiency_all_cores: ([.runs[] | select(.name == "one_core")][0].cpu_seconds as $one |
                                 [.runs[] | select(.name == "all_cores")][0].seconds as $wall |
                                 if $one == null or $wall == null then null else $one / ($wall * .cores) end)}' \
    "$tmp/all_cores.json" "$tmp/two_cores.json" "$tmp/one_core.json" "$tmp/heavy_minute_hd.json" \
    "$tmp/startup.json" "$tmp/second.json" >"$out"
jq -r '"efficiency on every core: \(.efficiency_all_cores)"' "$out"
echo "wrote $out"
