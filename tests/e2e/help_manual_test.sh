#!/usr/bin/env bash
# --help and the manual page list the same options: help_manual_test.sh BINARY MANPAGE
# An option line of --help starts with two spaces and a dash; in the manual page an
# option is the tag line after .TP in the OPTIONS section. Each option missing on
# one side is named, with the side that lacks it.
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
bin=$1
man=$2
help=$("$bin" --help) || fail "$bin --help exits with $?"
from_help=$(awk '/^  -/ { sub(/^  /, ""); split($0, col, /   */); print col[1] }' <<<"$help" |
    grep -o -- '--\?[a-z][a-z0-9-]*' | sort -u)
from_man=$(sed 's/\\-/-/g' "$man" | awk '/^\.SH/ { in_options = ($2 == "OPTIONS") } in_options && tag { print } { tag = in_options && /^\.TP/ }' |
    grep -o -- '--\?[a-z][a-z0-9-]*' | sort -u)
[ -n "$from_help" ] || fail "found no option lines in --help"
[ -n "$from_man" ] || fail "found no options in the OPTIONS section of $man"
for o in $(comm -23 <(echo "$from_help") <(echo "$from_man")); do
    flag "$o is in --help but missing from the manual page (its OPTIONS entries are written from the option table: see packaging/nimbus-vale.6.in)"
done
for o in $(comm -13 <(echo "$from_help") <(echo "$from_man")); do
    flag "$o is in the manual page but missing from --help (the option table in runtime/options.cpp)"
done
[ $failures -eq 0 ] && echo "ok: --help and the manual page list the same $(wc -l <<<"$from_help") options"
exit $failures
