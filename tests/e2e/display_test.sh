#!/usr/bin/env bash
# The program on a display of its own, X (Xvfb) or Wayland (weston):
#   display_test.sh BINARY CASE
set -u
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
bin=$1
case_name=$2
work=$(mktemp -d)
xpid=""; pid=""; wpid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    [ -n "$wpid" ] && kill "$wpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && { echo "--- stderr:"; cat "$work/err"; }; exit 1; }

# An X server of its own, on the first free display number, at an odd desktop size.
start_x() {
    command -v Xvfb >/dev/null || { echo "SKIP: needs Xvfb (scripts/install-deps.sh installs it)"; exit 77; }
    Xvfb -displayfd 3 -screen 0 1600x900x24 3>"$work/display" 2>"$work/xvfb.log" &
    xpid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
}

# Sets `frame` to the size a run draws, from its trace: run_frame ARGS...
run_frame() {
    SDL_VIDEODRIVER=x11 NIMBUS_VALE_TRACE=1 timeout 120 "$bin" --start 299400 "$@" >"$work/out" 2>"$work/err" ||
        fail "$*: exit status $?"
    frame=$(sed -n 's/^nimbus-vale: frame \([0-9]*x[0-9]*\),.*/\1/p' "$work/err")
}

case "$case_name" in
full_screen_size)
    # Full screen draws at the desktop's size, sharp; on a software GL, which
    # would lose the frame rate there, the 640x480 frame scaled up, said in one
    # line. --size native asks for the desktop's size anyway; --size 640x480
    # keeps the original frame, and a window keeps 640x480.
    start_x
    run_frame
    if grep -q "software GL" "$work/err"; then
        [ "$frame" = 640x480 ] || fail "on a software GL full screen drew ${frame:-nothing}, not 640x480"
        grep -Eq "^nimbus-vale: software GL \(.+\): playing 640x480 scaled up, to keep the frame rate; --size native draws 1600x900$" \
            "$work/err" || fail "no line saying why it plays 640x480"
        default="640x480 (software GL)"
    else
        [ "$frame" = 1600x900 ] || fail "full screen drew ${frame:-nothing}, not the desktop's 1600x900"
        default=1600x900
    fi
    run_frame --size native
    [ "$frame" = 1600x900 ] || fail "--size native drew ${frame:-nothing}, not the desktop's 1600x900"
    grep -q "picture 1200x900 at 200,0" "$work/err" || fail "the picture is not 4:3 in the middle of the desktop"
    for args in "--size 640x480" --window; do
        # shellcheck disable=SC2086
        run_frame $args
        [ "$frame" = 640x480 ] || fail "$args drew ${frame:-nothing}, not 640x480"
        grep -q "software GL" "$work/err" && fail "$args: a line on the software GL, though no size was changed"
    done
    echo "ok: full screen at $default by default, the desktop's 1600x900 with --size native, 640x480 when asked and in a window"
    ;;
lost)
    # A display lost under a running demo (the X server stops: a closed
    # session, dropped forwarding, a crash) ends the run within seconds, with
    # status 1 and one line saying so.
    start_x
    SDL_VIDEODRIVER=x11 NIMBUS_VALE_TRACE=1 "$bin" --window >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 600); do grep -q "scenes built" "$work/err" && break; sleep 0.1; done
    grep -q "scenes built" "$work/err" || fail "the demo did not start"
    sleep 1
    lost=$(date +%s%N)
    kill "$xpid"
    wait "$xpid" 2>/dev/null
    xpid=""
    # Generous for a loaded machine: without the handler the process never ends.
    ended=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { ended=1; break; }
        sleep 0.1
    done
    [ $ended -eq 1 ] || fail "still running 10 s after the display was lost"
    took=$(( ($(date +%s%N) - lost) / 1000000 ))
    wait "$pid"
    rc=$?
    pid=""
    [ $rc -eq 1 ] || fail "exit status $rc, not 1"
    grep -q "^nimbus-vale: the display was lost; ending the run$" "$work/err" || fail "no line saying the display was lost"
    echo "ok: the run ended with status 1, ${took} ms after its display was lost"
    ;;
wayland_without_seat)
    # A compositor with no seat (weston's headless backend): SDL 2.26 would
    # crash in its start-up, so the program refuses in one line instead.
    command -v weston >/dev/null || { echo "SKIP: needs weston (scripts/install-deps.sh test installs it)"; exit 77; }
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    weston --backend=headless-backend.so --socket=nimbus-vale-test --idle-time=0 >"$work/weston.log" 2>&1 &
    wpid=$!
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/nimbus-vale-test" ] && break; sleep 0.1; done
    [ -S "$XDG_RUNTIME_DIR/nimbus-vale-test" ] || { cat "$work/weston.log"; fail "weston did not start"; }
    for driver in wayland ""; do
        # With no X display, SDL picks Wayland of itself.
        env -u DISPLAY WAYLAND_DISPLAY=nimbus-vale-test SDL_VIDEODRIVER=$driver timeout 60 "$bin" --window \
            >"$work/out" 2>"$work/err"
        rc=$?
        [ $rc -eq 1 ] || fail "SDL_VIDEODRIVER='$driver': exit status $rc, not 1"
        [ "$(cat "$work/out" "$work/err" | wc -l)" -eq 1 ] || fail "SDL_VIDEODRIVER='$driver': more than one line"
        grep -q "^nimbus-vale: cannot open the display: the Wayland compositor nimbus-vale-test offers no seat" \
            "$work/err" || fail "SDL_VIDEODRIVER='$driver': no line saying the compositor has no seat"
    done
    echo "ok: refused in one line on a compositor with no seat"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
