#!/usr/bin/env bash
# A display lost under a running demo (the X server stops: a closed session,
# dropped forwarding, a crash) ends the run within seconds, with status 1 and
# one line saying so: display_lost_test.sh BINARY
set -u
bin=$1
command -v Xvfb >/dev/null || { echo "SKIP: needs Xvfb (scripts/install-deps.sh installs it)"; exit 77; }
work=$(mktemp -d)
xpid=""; pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && { echo "--- stderr:"; cat "$work/err"; }; exit 1; }

# A server of its own, on the first free display number.
Xvfb -displayfd 3 -screen 0 800x600x24 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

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
