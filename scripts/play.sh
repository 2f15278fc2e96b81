#!/usr/bin/env bash
# Installs what playing needs and this machine lacks, builds the program and its
# music in build/, and plays the demo. Extra arguments go to the demo.
# With no display to play on, it says so and renders the demo to nimbus-vale.mkv
# instead (ffmpeg is installed for that only). The tests are not built here:
# scripts/test.sh builds and runs them.
set -eu
cd "$(dirname "$0")/.."
began=$SECONDS
took() { local s=$((SECONDS - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }
headless=0
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ] && headless=1
out=nimbus-vale.mkv

sets=play
for a in "$@"; do [ "$a" = --capture ] && sets=capture; done
[ $headless -eq 1 ] && sets=capture
echo "== 1/3 Debian packages for playing (scripts/install-deps.sh $sets)"
step=$SECONDS
scripts/install-deps.sh $sets
echo "   ready after $(took "$step")"

echo "== 2/3 Building the program and its music in build/ (the first time under a minute, later only what changed)"
step=$SECONDS
# A fresh tree leaves the tests out; a tree scripts/test.sh configured keeps its settings.
if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build >/dev/null
else
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DNV_BUILD_TESTS=OFF >/dev/null
fi
cmake --build build -j"$(nproc)" --target nimbus-vale music_xm
echo "   built in $(took "$step")"

step=$SECONDS
trap : INT  # Ctrl-C stops the demo; this script then still says where things stand
status=0
if [ $headless -eq 1 ]; then
    echo "== 3/3 No display to play on: rendering the whole demo to $PWD/$out instead"
    echo "   (five minutes of demo: how long it takes depends on the cores, and the progress bar"
    echo "   shows the time left; Ctrl-C stops it and keeps a valid video of what is done)"
    build/nimbus-vale --capture "$out" "$@" || status=$?
    if [ -s "$out" ] && { [ $status -eq 0 ] || [ $status -eq 130 ]; }; then
        [ $status -eq 0 ] && what="rendered" || what="stopped early; kept what was done"
        echo "== $what in $(took "$step") (all three steps: $(took "$began")): $PWD/$out, $(du -h "$out" | cut -f1)"
        echo "   watch it with: mpv $out   or: ffplay $out   (or any video player that plays .mkv)"
    fi
    exit $status
fi
echo "== 3/3 Playing the demo (five minutes; Escape or closing the window ends it)"
build/nimbus-vale "$@" || status=$?
echo "== played for $(took "$step")"
exit $status
