#!/usr/bin/env bash
# How fast Mesa's llvmpipe draws the whole run on two cores at the frame the
# program keeps on a software GL (640x480, scaled up) and at 1920x1080 (what
# --size native draws on a 1080p desktop): the README's figures for that choice.
#   bench/full_screen_fps.sh [BUILD_DIR] [CORES]   (default build, 0,1)
# Each run is the whole timeline on a fixed 100 ms step (3 000 frames),
# offscreen, timed from start to exit.
set -eu
build=${1:-build}
cores=${2:-0,1}
echo "$(date -u '+%F %H:%M UTC'), cores $cores of $(nproc --all), load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for size in 640x480 1920x1080; do
    began=$(date +%s.%N)
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 taskset -c "$cores" \
        "$build/nimbus-vale" --window --size "$size" --fixed-step 100 </dev/null >/dev/null 2>&1
    ended=$(date +%s.%N)
    awk -v s="$size" -v a="$began" -v b="$ended" 'BEGIN { printf "%s: %.0f fps (3000 frames in %.1f s)\n", s, 3000 / (b - a), b - a }'
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
