#!/usr/bin/env bash
# The README's Dependencies table names the packages of scripts/install-deps.sh,
# no more and no fewer: package_list_test.sh SOURCE_DIR
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
src=$1
listed=$("$src/scripts/install-deps.sh" --list bench fuzz contact-sheet | sort -u)
documented=$(awk '/^## Dependencies/ { on = 1; next } /^## / { on = 0 } on && /^\| `/ { split($0, col, "|"); print col[2] }' \
    "$src/README.md" | grep -o '`[^`]*`' | tr -d '`' | sort -u)
[ -n "$listed" ] || fail "install-deps.sh --list prints no package"
for p in $(comm -23 <(echo "$listed") <(echo "$documented")); do
    flag "$p is in scripts/install-deps.sh but not in the README's Dependencies table"
done
for p in $(comm -13 <(echo "$listed") <(echo "$documented")); do
    flag "$p is in the README's Dependencies table but not in scripts/install-deps.sh"
done
[ $failures -eq 0 ] && echo "ok: the README names the $(wc -l <<<"$listed") packages of install-deps.sh"
exit $failures
