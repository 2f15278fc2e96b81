#!/usr/bin/env bash
# Builds the Debian package (CPack), checks what it holds and what it depends on,
# and runs lintian when it is installed. The package is built in its own tree,
# build-package/, with Debian's hardening flags (dpkg-buildflags), no tests, and
# warnings shown but not fatal, as a distribution build wants.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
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
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
packaging/check_deb.sh "$deb" "$version"

echo "$deb:"
dpkg-deb -I "$deb"
dpkg -c "$deb"
if command -v lintian >/dev/null; then
    # Errors fail the build; warnings and information are shown.
    lintian --display-info "$deb" | tee "$build/lintian.log"
    grep -q '^E:' "$build/lintian.log" && fail "lintian reports errors"
else
    echo "lintian not installed: skipped"
fi
[[ $deb == /* ]] || deb=./$deb
echo "package.sh: $deb is ready (apt install $deb)"
