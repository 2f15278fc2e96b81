#!/usr/bin/env bash
# End-to-end checks of the live controls with real key presses: the program
# runs in a window on a virtual X display and xdotool types at it.
#   controls_test.sh BINARY CASE
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
bin=$1
case_name=$2
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    skip "needs xvfb-run and xdotool (scripts/install-deps.sh installs them)"
fi
cd "$work"
# play.sh writes the program's output there.
log=$work/out

# play.sh OPTIONS... -- KEYS...: starts the program on the virtual display,
# types KEYS at its window once it shows, waits for every screenshot named in
# $want to be written, then presses Escape. Prints the exit status.
cat >play.sh <<'SCRIPT'
bin=$1; shift
opts=()
while [ "$1" != "--" ]; do opts+=("$1"); shift; done
shift
# The window's frames as GL draws them: no scaling by sdl12-compat.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL12COMPAT_OPENGL_SCALING=0 "$bin" --window "${opts[@]}" >out 2>&1 &
pid=$!
win=$(timeout 60 xdotool search --sync --name "Nimbus Vale" | head -n 1)
[ -n "$win" ] || { kill $pid; echo "no window"; exit 1; }
xdotool windowfocus --sync "$win"
xdotool key --delay 40 "$@"
for _ in $(seq 600); do
    done_all=1
    for f in $want; do [ -f "$f" ] || done_all=0; done
    [ $done_all -eq 1 ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
sleep ${settle:-0}
kill -0 $pid 2>/dev/null && xdotool key Escape
timeout 60 tail --pid=$pid -f /dev/null
wait $pid
echo "status $?"
SCRIPT

case "$case_name" in
jumps_equal_shots)
    # Paused, every time below is exact: the frame after any sequence of jumps
    # is the screenshot a capture draws at that time. The run visits the city
    # and the windows after it, then goes home from the city's grey dusk and on
    # to the atoms, the star burst and the automaton. The times avoid the
    # monolith field, the flower meadow and the city, whose depth tests resolve
    # differently on the X display's 32-bit depth buffer than on the 16-bit one
    # of the headless capture.
    next13=$(printf 'Next %.0s' $(seq 13))
    next6=$(printf 'Next %.0s' $(seq 6))
    right7=$(printf 'Right %.0s' $(seq 7))
    right10=$(printf 'Right %.0s' $(seq 10))
    times="263300 050000 020000 132000"
    want=$(for t in $times; do printf 'nimbus-vale-%s.png ' "$t"; done)
    export want
    # shellcheck disable=SC2086
    xvfb-run -a -s "-screen 0 1024x768x24" bash play.sh "$bin" --controls -- \
        space $next13 Right Right F12 \
        Prior Down $right7 \
        Home Up Up Up Up Up F12 \
        Down Down Down F12 \
        $next6 $right10 t l t l F12 >status 2>&1
    grep -q "status 0" status || { cat status; fail "live run: $(cat status)"; }
    for t in $times; do
        [ -f "nimbus-vale-$t.png" ] || fail "no screenshot at $t"
        "$bin" --capture "shot-$t.png" --start $((10#$t)) 2>capture.err || { cat capture.err; fail "capture at $t"; }
        same_picture "nimbus-vale-$t.png" "shot-$t.png" || fail "the frame at $t after jumps differs from its shot"
    done
    ;;
keys_ignored_without_controls)
    # Without --controls no key but Escape acts: F12 writes nothing, Space
    # pauses nothing (the run goes on), and Escape ends it cleanly.
    export want="" settle=2
    xvfb-run -a -s "-screen 0 1024x768x24" bash play.sh "$bin" --no-smooth -- \
        space F12 Right Next t l F12 >status 2>&1
    grep -q "status 0" status || { cat status; fail "run: $(cat status)"; }
    ls nimbus-vale-*.png >/dev/null 2>&1 && fail "a screenshot was written without --controls"
    grep -q "saved" out && fail "a screenshot was reported"
    ;;
*) unknown_case ;;
esac
echo "ok: $case_name"
