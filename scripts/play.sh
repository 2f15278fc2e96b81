#!/usr/bin/env bash
# Installs what is missing, builds the demo and plays it. Extra arguments go to the demo.
# With no display to play on, it says so and renders the demo to a video instead.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
    out=nimbus-vale.mkv
    echo "No display to play on: rendering the demo to $PWD/$out instead (Ctrl-C stops it and keeps what is done)."
    exec build/nimbus-vale --capture "$out" "$@"
fi
exec build/nimbus-vale "$@"
