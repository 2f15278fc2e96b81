#!/usr/bin/env bash
# A whole fixed-step run of the program under valgrind memcheck:
#   tests/valgrind/run.sh BINARY [STEP_MS]   (default step 2000 ms: a few minutes)
# Fails on any memory error and on any block definitely or indirectly lost,
# apart from what the libraries themselves leave (nimbus-vale.supp).
set -u
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
bin=$1
step=${2:-2000}
here=$(cd "$(dirname "$0")" && pwd)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL12COMPAT_OPENGL_SCALING=0 NIMBUS_VALE_TRACE=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v valgrind >/dev/null || { echo "FAIL: valgrind is not installed"; exit 1; }
# Mesa and SDL unload their drivers at exit; kept loaded, every frame of what
# they leave keeps its library's name for the suppressions to match.
cc -shared -fPIC -O2 -o "$work/keep_modules_loaded.so" "$here/../sanitize/keep_modules_loaded.c" ||
    { echo "FAIL: cannot build the preload"; exit 1; }
LD_PRELOAD=$work/keep_modules_loaded.so valgrind --tool=memcheck --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --suppressions="$here/nimbus-vale.supp" --num-callers=40 --error-exitcode=99 \
    --log-file="$work/memcheck.log" "$bin" --fixed-step "$step" >"$work/out" 2>&1
rc=$?
grep -E "ERROR SUMMARY|definitely lost|indirectly lost" "$work/memcheck.log" | sed 's/^==[0-9]*== *//'
if [ $rc -ne 0 ] || ! grep -q "music closed" "$work/out"; then
    echo "FAIL: exit status $rc"
    echo "--- memcheck:"; cat "$work/memcheck.log"
    echo "--- program:"; cat "$work/out"
    exit 1
fi
echo "ok: memcheck clean on a run at a $step ms step"
