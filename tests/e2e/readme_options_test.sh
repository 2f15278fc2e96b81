#!/usr/bin/env bash
# The README's Options table names every option of the option table, as --help
# gives it, and no other: readme_options_test.sh BINARY README
# An option of --help is the first column of a line that starts with two spaces
# and a dash, its other spellings (", -h") left out; in the README, each
# `quoted` text in the first column of the Options table must start with one.
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
bin=$1
readme=$2
help=$("$bin" --help) || fail "$bin --help exits with $?"
# "--size WxH", "--help"
from_help=$(awk '/^  -/ { sub(/^  /, ""); split($0, col, /   */); sub(/, -[^ ]*/, "", col[1]); print col[1] }' <<<"$help" | sort -u)
# "--size WxH", "--size native", "--end MS"
from_readme=$(awk '/^## / { on = ($0 == "## Options"); next } on && /^\| `/ { split($0, col, "|"); print col[2] }' "$readme" |
    grep -o '`[^`]*`' | tr -d '`' | sort -u)
[ -n "$from_help" ] || fail "found no option lines in --help"
[ -n "$from_readme" ] || fail "found no options in the README's Options table"
while IFS= read -r option; do
    grep -qxF -- "$option" <<<"$from_readme" ||
        flag "'$option' is in --help but not in the README's Options table"
done <<<"$from_help"
names=$(awk '{ print $1 }' <<<"$from_help")
aliases=$(awk '/^  -/ { if (match($0, /, -[^ ]*/)) print substr($0, RSTART + 2, RLENGTH - 2) }' <<<"$help")
while IFS= read -r item; do
    grep -qxF -- "${item%% *}" <<<"$names"$'\n'"$aliases" ||
        flag "'$item' is in the README's Options table but no option of --help"
done <<<"$from_readme"
[ $failures -eq 0 ] && echo "ok: the README's Options table names the $(wc -l <<<"$from_help") options of --help"
exit $failures
