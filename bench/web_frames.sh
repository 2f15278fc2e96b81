#!/bin/sh
# Frame times per window of the web page in headless Chromium (SwiftShader)
# beside the native program on llvmpipe, on this machine, one after the other.
# Both draw on the CPU: no real GPU is measured here.
#
#   bench/web_frames.sh [BUILD_DIR] [PAGE_DIR] [FRAMES]
# (defaults: build/, build-web/, 30 frames per window; scripts/web.sh builds the page)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
page=${2:-$here/../build-web}
echo "machine: $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
exec node "$here/../tests/web/frame_times.mjs" "$page" "$build" "${3:-30}"
