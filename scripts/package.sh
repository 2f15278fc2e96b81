#!/usr/bin/env bash
# Builds the Debian package (CPack), checks what it holds and what it depends on,
# and runs lintian when it is installed. The package is built in its own tree,
# build-package/, with Debian's hardening flags (dpkg-buildflags), no tests, and
# warnings shown but not fatal, as a distribution build wants.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
build=${BUILD_DIR:-build-package}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNV_BUILD_TESTS=OFF -DNV_WERROR=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j"${JOBS:-4}"
rm -f "$build"/nimbus-vale_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/nimbus-vale_*.deb)
fail() { echo "package.sh: $deb: $*" >&2; exit 1; }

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

# Control: section, and runtime libraries only.
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl1.2-compat-shim libsdl-mixer1.2 libpng16-16 libsndfile1 libglu1-mesa libgl1 libegl1; do
    grep -q "\b$lib\b" <<<"$depends" || fail "does not depend on $lib"
done
grep -Eq -- '-dev\b|googletest|cmake|ffmpeg' <<<"$depends" && fail "depends on a build-only package: $depends"

# The metainfo validates as software centres read it (appstreamcli is in the test set).
if command -v appstreamcli >/dev/null; then
    meta=$(mktemp -d)
    dpkg-deb -x "$deb" "$meta"
    appstreamcli validate --no-net "$meta"/usr/share/metainfo/*.metainfo.xml || { rm -rf "$meta"; fail "metainfo does not validate"; }
    rm -rf "$meta"
fi

echo "$deb:"
dpkg-deb -I "$deb" | sed -n '/Package:/,$p'
echo "$listing"
if command -v lintian >/dev/null; then
    # Errors fail the build; warnings and information are shown.
    lintian --display-info "$deb" | tee "$build/lintian.log"
    grep -q '^E:' "$build/lintian.log" && fail "lintian reports errors"
else
    echo "lintian not installed: skipped"
fi
[[ $deb == /* ]] || deb=./$deb
echo "package.sh: $deb is ready (apt install $deb)"
