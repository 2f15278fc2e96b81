#!/usr/bin/env bash
# Every test ends.
#   every_test_has_one BUILD_DIR      each test of the build tree (discovered
#                                     GoogleTest cases too) has a TIMEOUT
#   stdin_wait_fails   TIMEOUTS_CMAKE on a small project using tests/timeouts.cmake:
#                                     a test that waits on its stdin, which
#                                     never ends, fails by name within its
#                                     default timeout; a test that sets its
#                                     own keeps it; a directory that adds
#                                     tests without the default is refused
set -u
exec </dev/null
case_name=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "NAME TIMEOUT" for each test ctest knows in build tree $1 (TIMEOUT empty when unset).
timeouts() {
    ctest --test-dir "$1" --show-only=json-v1 >"$work/tests.json" || fail "ctest --show-only failed in $1"
    python3 -c '
import json, sys
for t in json.load(open(sys.argv[1]))["tests"]:
    p = {x["name"]: x["value"] for x in t.get("properties", [])}
    print(t["name"], "%g" % p["TIMEOUT"] if "TIMEOUT" in p else "")
' "$work/tests.json"
}

case $case_name in
every_test_has_one)
    timeouts "$2" >"$work/list" || exit 1
    total=$(wc -l <"$work/list")
    [ "$total" -gt 0 ] || fail "no tests listed in $2"
    untimed=$(awk 'NF < 2 { print $1 }' "$work/list")
    [ -z "$untimed" ] || fail "tests without a TIMEOUT: $(echo $untimed)"
    echo "$total tests, each with a TIMEOUT; the longer ones:"
    awk '{ n[$2]++ } END { for (t in n) print "  " t " s: " n[t] " tests" }' "$work/list" | sort -n -k1
    ;;
stdin_wait_fails)
    mkdir -p "$work/src/sub" "$work/src/bare"
    cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(timeouts_fixture NONE)
enable_testing()
include($2)
nv_check_test_timeouts()
add_subdirectory(sub)
if(WITH_BARE)
  add_subdirectory(bare)
endif()
CMAKE
    cat >"$work/src/sub/CMakeLists.txt" <<'CMAKE'
nv_default_test_timeouts()
add_test(NAME waits_on_stdin COMMAND sh -c "echo 'reading stdin with cat'; cat >/dev/null; echo 'stdin ended'")
add_test(NAME takes_longer COMMAND true)
set_tests_properties(takes_longer PROPERTIES TIMEOUT 900)
CMAKE
    echo 'add_test(NAME untimed COMMAND true)' >"$work/src/bare/CMakeLists.txt"

    cmake -S "$work/src" -B "$work/b" -DNV_TEST_TIMEOUT=3 >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; fail "the fixture does not configure"; }
    timeouts "$work/b" >"$work/list" || exit 1
    [ "$(sort "$work/list")" = "$(printf 'takes_longer 900\nwaits_on_stdin 3\n')" ] ||
        fail "timeouts: $(cat "$work/list") (expected the default 3 and the test's own 900)"

    # stdin stays open and silent, as a terminal nobody types into.
    mkfifo "$work/tty"
    sleep 120 >"$work/tty" &
    holder=$!
    began=$SECONDS
    timeout 60 ctest --test-dir "$work/b" --output-on-failure -R waits_on_stdin <"$work/tty" >"$work/ctest.log" 2>&1
    status=$?
    took=$((SECONDS - began))
    kill $holder 2>/dev/null
    cat "$work/ctest.log"
    [ $status -ne 124 ] || fail "ctest was still waiting after 60 s"
    [ $status -ne 0 ] || fail "the test that waits on stdin passed"
    grep -q 'waits_on_stdin .*Timeout' "$work/ctest.log" || fail "ctest did not name the test as timed out"
    grep -q 'reading stdin with cat' "$work/ctest.log" || fail "ctest did not show what the test ran"
    [ $took -lt 30 ] || fail "took $took s for a 3 s timeout"
    echo "the waiting test failed as timed out after $took s"

    if cmake -S "$work/src" -B "$work/b" -DWITH_BARE=ON >"$work/configure.log" 2>&1; then
        fail "a directory with tests and no default timeout configured"
    fi
    # cmake wraps its messages: compare with the lines joined.
    tr -s '\n ' '  ' <"$work/configure.log" |
        grep -q 'bare/CMakeLists.txt adds tests (untimed) without nv_default_test_timeouts()' ||
        { cat "$work/configure.log"; fail "the refusal does not name the directory and its tests"; }
    echo "a directory adding tests without the default is refused at configure"
    ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
