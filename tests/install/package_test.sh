#!/usr/bin/env bash
# The Debian package of this build tree, made by CPack into a scratch folder
# and checked without installing it: files, control fields, dependencies.
#   package_test.sh BUILD_DIR CPACK SOURCE_DIR
set -eu
exec </dev/null
build=$1 cpack=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack did not build the package"; exit 1; }
deb=$(ls "$work"/nimbus-vale_*.deb)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
"$src/packaging/check_deb.sh" "$deb" "$version" || { echo "FAIL: $deb"; exit 1; }
dpkg-deb -f "$deb" Package Version Architecture Depends
echo "ok: $(basename "$deb") holds the expected files and control fields"
