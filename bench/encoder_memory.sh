#!/usr/bin/env bash
# What each capture format's encoder holds per pixel, for the capture plan's
# memory rows (kCaptureFormats): encoder_memory.sh [BUILD] [SIZE] [CORES...]
# A one-process capture of 4 s at 10 fps of the busiest minute (the jellyfish
# and the flower meadow) at SIZE (default 2048x2048), to each video format and
# to a directory, on the first N cores for each N given (default 2 and 15):
# the peak resident memory summed over the program and its ffmpeg (sampled
# every 0.1 s). A video's excess over the directory's, per pixel, is its
# encoder's; the step between two core counts, per ffmpeg thread (ffmpeg
# takes one and a half per core), its cost per thread.
# A benchmark, not a test: the figures depend on the machine and its load.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size=${2:-2048x2048}
shift 2 2>/dev/null || shift $#
cores=("$@")
[ ${#cores[@]} -gt 0 ] || cores=(2 15)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# Peak resident memory in KiB of a command and its descendants.
peak_kib() {
    "$@" </dev/null >/dev/null 2>"$tmp/log" &
    local root=$! peak=0 all sum
    while kill -0 "$root" 2>/dev/null; do
        all="$root $(pgrep -P "$root" | tr '\n' ' ')"
        for p in $(pgrep -P "$root"); do all="$all $(pgrep -P "$p" | tr '\n' ' ')"; done
        sum=$(for p in $all; do awk '/^VmRSS:/ {print $2}' "/proc/$p/status" 2>/dev/null; done | awk '{s += $1} END {print s + 0}')
        [ "$sum" -gt "$peak" ] && peak=$sum
        sleep 0.1
    done
    wait "$root" || { cat "$tmp/log" >&2; return 1; }
    echo "$peak"
}

# Every video row of the formats table (formats.tsv, written by the build).
[ -f "$build/formats.tsv" ] || { echo "no $build/formats.tsv: build the project first"; exit 1; }
formats=$(awk -F'\t' '$2 == "video" { print $1 }' "$build/formats.tsv")
pixels=$(( ${size%x*} * ${size#*x} ))
args=(--start 150000 --end 154000 --fps 10 --jobs 1 --size "$size")
echo "size $size ($pixels pixels), load $(cut -d' ' -f1 /proc/loadavg)"
for n in "${cores[@]}"; do
    set -- taskset -c "0-$((n - 1))"
    dir=$(peak_kib "$@" "$build/nimbus-vale" --capture "$tmp/d/" "${args[@]}")
    rm -rf "$tmp/d"
    echo "$n cores: directory $((dir / 1024)) MiB"
    for ext in $formats; do
        kib=$(peak_kib "$@" "$build/nimbus-vale" --capture "$tmp/x$ext" "${args[@]}")
        rm -f "$tmp/x$ext"
        awk -v n="$n" -v e="$ext" -v k="$kib" -v d="$dir" -v p="$pixels" \
            'BEGIN { printf "%d cores: %-5s %5d MiB, encoder %.1f bytes a pixel\n", n, e, k / 1024, (k - d) * 1024 / p }'
    done
done
