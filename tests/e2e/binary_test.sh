#!/usr/bin/env bash
# End-to-end checks of the built program, headless: binary_test.sh BINARY CASE
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
bin=$1
case_name=$2
export NIMBUS_VALE_TRACE=1
out=$log

case "$case_name" in
full_run)
    # The whole timeline on a fixed step, then a clean exit.
    timeout 600 "$bin" --fixed-step 100 >"$out" 2>&1
    rc=$?
    [ $rc -eq 0 ] || fail "exit status $rc"
    grep -q "scenes freed" "$out" || fail "scenes not freed"
    grep -q "music closed" "$out" || fail "music not closed"
    ;;
quit_signal)
    # SIGTERM part way ends the run through the normal shutdown.
    for sig in TERM INT; do
        "$bin" --fixed-step 1 >"$out" 2>&1 &
        pid=$!
        wait_until 10 grep -q "scenes built" "$out"
        sleep 0.5
        kill -s $sig $pid
        wait $pid
        rc=$?
        [ $rc -eq 0 ] || fail "SIG$sig: exit status $rc"
        grep -q "scenes freed" "$out" || fail "SIG$sig: scenes not freed"
        grep -q "music closed" "$out" || fail "SIG$sig: music not closed"
    done
    ;;
stalled)
    # On the real clock, a process stopped for a while and continued plays on
    # (the scenes skip ahead) and still ends through the normal shutdown.
    "$bin" --start 1000 >"$out" 2>&1 &
    pid=$!
    wait_until 10 grep -q "scenes built" "$out"
    sleep 1
    kill -STOP $pid
    sleep 2
    kill -CONT $pid
    sleep 1
    kill -0 $pid 2>/dev/null || fail "ended after the stall"
    kill -TERM $pid
    wait $pid
    rc=$?
    [ $rc -eq 0 ] || fail "exit status $rc"
    grep -q "music closed" "$out" || fail "no clean shutdown"
    ;;
no_display)
    # A display that cannot be opened: one clear line, a failure status.
    SDL_VIDEODRIVER=dummy timeout 60 "$bin" >"$out" 2>&1
    rc=$?
    [ $rc -ne 0 ] || fail "exit status 0 without a display"
    [ $rc -ne 124 ] || fail "hung"
    grep -q "^nimbus-vale: cannot open the display: " "$out" || fail "no message"
    grep -q "scenes built" "$out" && fail "ran without a display"
    ;;
no_audio)
    # No audio device: the message, then a silent but complete run.
    SDL_AUDIODRIVER=no-such-driver timeout 120 "$bin" --fixed-step 60000 >"$out" 2>&1
    rc=$?
    [ $rc -eq 0 ] || fail "exit status $rc"
    grep -q "^Unable to initialize audio: " "$out" || fail "no audio message"
    grep -q "music closed" "$out" || fail "no clean shutdown"
    ;;
other_arguments)
    # Unknown arguments never stop the demo.
    timeout 120 "$bin" --no-smooth hello --fast -x --fixed-step 60000 >"$out" 2>&1
    rc=$?
    [ $rc -eq 0 ] || fail "exit status $rc"
    grep -q "music closed" "$out" || fail "no clean shutdown"
    ;;
*) unknown_case ;;
esac
echo "ok: $case_name"
