#!/usr/bin/env bash
# Fuzzes the music check and the mixer's load of what passes it (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer), seeded with the demo's own
# music.xm and small modules from the XM writer.
#   fuzz/run.sh [SECONDS] [extra libFuzzer options]   (default 600 s)
# Inputs that crash land in fuzz/out/crashes/; copy each into tests/data/xm/
# once the check refuses it, so the unit tests keep it refused.
# First it installs clang and the libraries if missing (scripts/install-deps.sh fuzz).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh fuzz
seconds=${1:-600}
shift || true
out=fuzz/out
mkdir -p "$out/bin" "$out/corpus" "$out/crashes"
flags="-std=c++17 -O1 -g -I. -Itools/music $(pkg-config --cflags sdl12_compat SDL_mixer)"
libs="$(pkg-config --libs sdl12_compat SDL_mixer)"
clang++ $flags -o "$out/bin/make_seeds" fuzz/make_seeds.cpp tools/music/xm_writer.cpp
clang++ $flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -o "$out/bin/xm_fuzz" fuzz/xm_fuzz.cpp runtime/audio/music.cpp runtime/audio/xm_module.cpp $libs
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
"$out/bin/make_seeds" "$seeds"
[ -f build/music.xm ] && cp build/music.xm "$seeds/"
cp tests/data/xm/*.xm "$seeds/" 2>/dev/null || true
# The mixer's own leaks at shutdown are not the inputs' doing.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$out/bin/xm_fuzz" -max_total_time="$seconds" -artifact_prefix="$out/crashes/" -print_final_stats=1 \
    "$@" "$out/corpus" "$seeds"
