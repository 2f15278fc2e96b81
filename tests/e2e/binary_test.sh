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
    # No sound device: the demo's one line on stdout, nothing on stderr,
    # nothing from the sound libraries, then a silent but complete run.
    # ALSA gets a configuration with no device in it, so the case holds on a
    # machine with a sound card too; an unknown driver is the other way SDL
    # finds no device.
    # Under the sanitizers the ALSA run leaves out the leak check: on a machine
    # limited to two CPUs LeakSanitizer's own tracer dies ("Tracer caught
    # signal 11") on a dynamic TLS record it keeps after ALSA's failed open,
    # before it has looked at a single block. The unknown driver's run and the
    # traced run below keep the leak check of the same start-up and shutdown.
    : >"$work/alsa.conf"
    for driver in alsa no-such-driver; do
        asan=${ASAN_OPTIONS-}
        if [ -n "$asan" ] && [ "$driver" = alsa ]; then asan=$asan:detect_leaks=0; fi
        ASAN_OPTIONS=$asan SDL_AUDIODRIVER=$driver ALSA_CONFIG_PATH="$work/alsa.conf" NIMBUS_VALE_TRACE= timeout 120 \
            "$bin" --window --start 290000 --fixed-step 60000 >"$work/stdout" 2>"$work/stderr"
        rc=$?
        cat "$work/stdout" "$work/stderr" >"$out"
        [ $rc -eq 0 ] || fail "$driver: exit status $rc"
        [ "$(wc -l <"$out")" -eq 1 ] || fail "$driver: more than the one line"
        grep -Eq "^Unable to initialize audio: .+$" "$work/stdout" ||
            fail "$driver: no line 'Unable to initialize audio: REASON' on stdout"
        [ ! -s "$work/stderr" ] || fail "$driver: more on stderr"
    done
    NIMBUS_VALE_TRACE=1 SDL_AUDIODRIVER=no-such-driver timeout 120 "$bin" --fixed-step 60000 >"$out" 2>&1
    grep -q "music closed" "$out" || fail "no clean shutdown"
    ;;
msaa_fallback)
    # More samples than the GL offers: the run goes on with fewer, or none,
    # and says which in one line.
    for n in 8 16; do
        timeout 120 "$bin" --msaa $n --start 295000 --fixed-step 5000 >"$out" 2>&1
        rc=$?
        [ $rc -eq 0 ] || fail "--msaa $n: exit status $rc"
        grep -Eq "^nimbus-vale: no $n-sample display here; playing (with [0-9]+ samples per pixel|without multisampling)$" \
            "$out" || fail "--msaa $n: no line saying what it plays with"
        grep -q "music closed" "$out" || fail "--msaa $n: no clean shutdown"
    done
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
