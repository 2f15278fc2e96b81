#!/usr/bin/env bash
# Installs what is missing, builds the demo twice (release, and with
# AddressSanitizer + UndefinedBehaviorSanitizer), warnings as errors, and runs
# every test: the release tests, the web page's tests (release tree) and the
# tests again on the sanitizer build. Says what each step does and how long it
# took, and ends with one line of passed, failed and skipped tests per suite.
# Exits non-zero when a build or any test fails.
set -eu
cd "$(dirname "$0")/.."
began=$SECONDS
took() { local s=$((SECONDS - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
step_number=0
step() {
    step_number=$((step_number + 1))
    echo "== $step_number/6 $*"
    step_began=$SECONDS
}

step "Debian packages for testing (scripts/install-deps.sh test)"
scripts/install-deps.sh test
echo "   ready after $(took "$step_began")"

step "Building the release tree in build/ (warnings as errors)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DNV_BUILD_TESTS=ON -DNV_WERROR=ON >"$logs/configure" ||
    { cat "$logs/configure"; exit 1; }
cmake --build build -j"$jobs"
echo "   built in $(took "$step_began")"

# Runs ctest on tree $1 as suite $2 (more ctest arguments after), keeping its
# output for the summary. No test reads the terminal: stdin is empty.
failed_any=0
summary=()
details=()
suite() {
    local tree=$1 name=$2 status=0
    shift 2
    ctest --test-dir "$tree" --output-on-failure -j"$jobs" "$@" </dev/null 2>&1 | tee "$logs/$name" || :
    status=${PIPESTATUS[0]}
    local total failed skipped
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$logs/$name" | tail -n 1)
    failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$logs/$name" | tail -n 1)
    # ctest counts a skipped test as passed; the list of tests that did not run names them.
    awk '/^The following tests did not run:/ { on = 1; next } on && /^\t/ { sub(/^\t *[0-9]+ - /, ""); print; next } { on = 0 }' \
        "$logs/$name" >"$logs/$name.skipped"
    awk '/^The following tests FAILED:/ { on = 1; next } on && /^\t/ { sub(/^\t *[0-9]+ - /, ""); print; next } { on = 0 }' \
        "$logs/$name" >"$logs/$name.failed"
    skipped=$(grep -c . "$logs/$name.skipped" || :)
    if [ -z "$total" ]; then
        # No summary from ctest: it could not run the suite at all.
        summary+=("$name did not run (ctest status $status)")
        failed_any=1
        return
    fi
    summary+=("$name: $((total - failed - skipped)) passed, $failed failed, $skipped skipped")
    [ "$status" -eq 0 ] && [ "$failed" -eq 0 ] || failed_any=1
    local line test
    while read -r line; do
        test=${line%% (*}
        details+=("   $name: FAILED $line: $(test_command "$tree" "$test")")
    done <"$logs/$name.failed"
    while read -r line; do details+=("   $name: skipped $line"); done <"$logs/$name.skipped"
}

# The command ctest ran for test $2 of tree $1, as one line.
test_command() {
    ctest --test-dir "$1" --show-only=json-v1 -R "^$2\$" 2>/dev/null | python3 -c '
import json, shlex, sys
tests = json.load(sys.stdin)["tests"]
print(" ".join(shlex.quote(a) for a in tests[0]["command"]) if tests else "?")' 2>/dev/null || echo "?"
}

step "Release tests (ctest in build/, all but the web page's)"
suite build release -E '^web_'
echo "   release tests done in $(took "$step_began")"

step "Web page tests (ctest in build/: the page built with emscripten, in headless Chromium)"
suite build web -R '^web_'
echo "   web tests done in $(took "$step_began")"

step "Building the sanitizer tree in build-sanitize/ (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNV_SANITIZE=ON -DNV_BUILD_TESTS=ON -DNV_WERROR=ON \
    >"$logs/configure" || { cat "$logs/configure"; exit 1; }
cmake --build build-sanitize -j"$jobs"
echo "   built in $(took "$step_began")"

step "Sanitizer tests (ctest in build-sanitize/, leak detection on)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    suite build-sanitize sanitizer
echo "   sanitizer tests done in $(took "$step_began")"

line="== test.sh:"
for s in "${summary[@]}"; do line+=" $s;"; done
echo "$line $(took "$began") in all"
for d in "${details[@]}"; do echo "$d"; done
exit $failed_any
