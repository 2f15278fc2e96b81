#!/usr/bin/env bash
# --help and the manual page list the same options: help_manual_test.sh BINARY MANPAGE
# An option line of --help starts with two spaces and a dash; in the manual page an
# option is the tag line after .TP in the OPTIONS section. Each option missing on
# one side is named, with the side that lacks it.
set -u
bin=$1
man=$2
fail=0
help=$("$bin" --help) || { echo "FAIL: $bin --help exits with $?"; exit 1; }
from_help=$(awk '/^  -/ { sub(/^  /, ""); split($0, col, /   */); print col[1] }' <<<"$help" |
    grep -o -- '--\?[a-z][a-z0-9-]*' | sort -u)
from_man=$(sed 's/\\-/-/g' "$man" | awk '/^\.SH/ { in_options = ($2 == "OPTIONS") } in_options && tag { print } { tag = in_options && /^\.TP/ }' |
    grep -o -- '--\?[a-z][a-z0-9-]*' | sort -u)
[ -n "$from_help" ] || { echo "FAIL: found no option lines in --help"; exit 1; }
[ -n "$from_man" ] || { echo "FAIL: found no options in the OPTIONS section of $man"; exit 1; }
for o in $(comm -23 <(echo "$from_help") <(echo "$from_man")); do
    echo "FAIL: $o is in --help but missing from the manual page (packaging/nimbus-vale.6.in, OPTIONS)"
    fail=1
done
for o in $(comm -13 <(echo "$from_help") <(echo "$from_man")); do
    echo "FAIL: $o is in the manual page but missing from --help (usageText in runtime/options.cpp)"
    fail=1
done
[ $fail -eq 0 ] && echo "ok: --help and the manual page list the same $(wc -l <<<"$from_help") options"
exit $fail
