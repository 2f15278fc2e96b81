#!/usr/bin/env bash
# Checks a built nimbus-vale .deb without installing it: its files, their owner
# and place, its control fields and what it depends on, and (where appstreamcli
# is installed) its metainfo. Used by scripts/package.sh and the ctest package_deb.
#   packaging/check_deb.sh DEB VERSION
set -eu
deb=$1 version=$2
fail() { echo "check_deb.sh: $deb: $*" >&2; exit 1; }

# Contents: exactly these files, all owned by root, the launcher a relative link.
expected="./usr/games/nimbus-vale -> ../lib/nimbus-vale/nimbus-vale
./usr/lib/nimbus-vale/music.xm
./usr/lib/nimbus-vale/nimbus-vale
./usr/share/applications/nimbus-vale.desktop
./usr/share/doc/nimbus-vale/LICENSE
./usr/share/doc/nimbus-vale/README.md
./usr/share/doc/nimbus-vale/changelog.gz
./usr/share/doc/nimbus-vale/copyright
./usr/share/doc/nimbus-vale/screenshot.png
./usr/share/metainfo/org.example.nimbusvale.metainfo.xml"
for size in 16 32 48 64 128 256; do
    expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/nimbus-vale.png"
done
expected+=$'\n'"./usr/share/man/man6/nimbus-vale.6.gz"
listing=$(dpkg -c "$deb")
files=$(awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' <<<"$listing" | sort)
[ "$files" = "$(sort <<<"$expected")" ] || { diff <(sort <<<"$expected") - <<<"$files" >&2 || :; fail "unexpected contents"; }
awk '$2 != "root/root" { bad = 1 } END { exit bad }' <<<"$listing" || fail "files not owned by root"
awk '$6 !~ /^\.\/usr\// { bad = 1 } END { exit bad }' <<<"$listing" || fail "files outside /usr"
awk '$6 == "./usr/lib/nimbus-vale/nimbus-vale" && $1 !~ /^-rwxr-xr-x/ { bad = 1 } END { exit bad }' <<<"$listing" ||
    fail "the program is not mode 755"

# Control: name, version, architecture, section, and runtime libraries only.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = nimbus-vale ] || fail "package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version is $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is $(field Architecture)"
[ "$(field Section)" = games ] || fail "section is not games"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no maintainer or description"
depends=$(field Depends)
for lib in libsdl1.2-compat-shim libsdl-mixer1.2 libpng16-16 libsndfile1 libnettle8 libglu1-mesa libgl1 libegl1; do
    grep -q "\b$lib\b" <<<"$depends" || fail "does not depend on $lib"
done
grep -Eq -- '-dev\b|googletest|cmake|ffmpeg' <<<"$depends" && fail "depends on a build-only package: $depends"
[ "$(field Recommends)" = "libgl1-mesa-dri, libdecor-0-plugin-1-cairo" ] || fail "recommends $(field Recommends)"

# The metainfo validates as software centres read it (appstreamcli is in the test set).
if command -v appstreamcli >/dev/null; then
    meta=$(mktemp -d)
    dpkg-deb -x "$deb" "$meta"
    appstreamcli validate --no-net "$meta"/usr/share/metainfo/*.metainfo.xml >"$meta.log" 2>&1 ||
        { cat "$meta.log"; rm -rf "$meta" "$meta.log"; fail "metainfo does not validate"; }
    rm -rf "$meta" "$meta.log"
fi
