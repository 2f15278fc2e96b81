#!/usr/bin/env bash
# The README's opening paragraph names every timeline window as the timeline
# table (and so the chapters and the overlay) names it:
#   readme_windows_test.sh SOURCE_DIR
set -u
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
src=$1
names=$(sed -n 's/^[[:space:]]*NV_WINDOW("\([^"]*\)".*/\1/p' "$src/assets/timeline_table.h")
[ -n "$names" ] || { echo "FAIL: no window names found in assets/timeline_table.h"; exit 1; }
# The paragraph after the title, joined into one line.
intro=$(awk 'NR > 1 && /^$/ && seen { exit } NR > 1 && !/^$/ { seen = 1; printf "%s ", $0 }' "$src/README.md")
fail=0
while read -r name; do
    grep -qiF -- "$name" <<<"$intro" || { echo "FAIL: the README's opening does not name the window \"$name\""; fail=1; }
done <<<"$names"
[ $fail -eq 0 ] && echo "ok: the README's opening names all $(wc -l <<<"$names") timeline windows"
exit $fail
