#!/usr/bin/env bash
# A packager's configure on a machine without the test packages: it must
# succeed, say in one line that the tests are left out, and set up no test.
# GoogleTest is installed here, so CMake is told not to find it.
#   configure_without_tests.sh SOURCE_DIR CMAKE
set -eu
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
src=${1:?usage: configure_without_tests.sh SOURCE_DIR CMAKE}
cmake=${2:?usage: configure_without_tests.sh SOURCE_DIR CMAKE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cmake" -S "$src" -B "$work/b" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/log" 2>&1; then
    echo "FAIL: configure without GoogleTest failed:"; cat "$work/log"; exit 1
fi
grep -q "Tests left out: GoogleTest, libxmp or EGL.s headers are not installed" "$work/log" ||
    { echo "FAIL: configure did not say the tests are left out:"; cat "$work/log"; exit 1; }
if [ -e "$work/b/tests" ] || grep -qs add_test "$work/b/CTestTestfile.cmake"; then
    echo "FAIL: tests were set up without GoogleTest"; exit 1
fi
grep -q '^NV_WERROR:BOOL=OFF$' "$work/b/CMakeCache.txt" ||
    { echo "FAIL: warnings are errors by default"; exit 1; }
echo "configure without the test packages: program only, warnings not errors"
