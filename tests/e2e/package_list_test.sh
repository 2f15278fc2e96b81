#!/usr/bin/env bash
# The README's Dependencies table names the packages of scripts/install-deps.sh,
# no more and no fewer: package_list_test.sh SOURCE_DIR
set -u
src=$1
listed=$("$src/scripts/install-deps.sh" --list bench fuzz contact-sheet | sort -u)
documented=$(awk '/^## Dependencies/ { on = 1; next } /^## / { on = 0 } on && /^\| `/ { split($0, col, "|"); print col[2] }' \
    "$src/README.md" | grep -o '`[^`]*`' | tr -d '`' | sort -u)
[ -n "$listed" ] || { echo "FAIL: install-deps.sh --list prints no package"; exit 1; }
fail=0
for p in $(comm -23 <(echo "$listed") <(echo "$documented")); do
    echo "FAIL: $p is in scripts/install-deps.sh but not in the README's Dependencies table"; fail=1
done
for p in $(comm -13 <(echo "$listed") <(echo "$documented")); do
    echo "FAIL: $p is in the README's Dependencies table but not in scripts/install-deps.sh"; fail=1
done
[ $fail -eq 0 ] && echo "ok: the README names the $(wc -l <<<"$listed") packages of install-deps.sh"
exit $fail
