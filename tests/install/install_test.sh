#!/usr/bin/env bash
# The installed demo: install_test.sh BUILD_DIR CMAKE
# Installs the build into a temporary prefix, checks the layout, runs the program
# through its launcher from an unrelated directory (it must find its music), and
# uninstalls with the install manifest.
set -u
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
build=$1
cmake=$2
work=$(mktemp -d)
manifest=$build/install_manifest.txt
# Keep a manifest of a real installation: uninstalling goes by it.
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest.saved"
restore() { if [ -f "$work/manifest.saved" ]; then cp -p "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi; }
trap 'restore; rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && { echo "--- stderr:"; tail -n 20 "$work/err"; }; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/err" 2>&1 || fail "cmake --install"
cp "$manifest" "$work/manifest"
grep -v "^$prefix/" "$work/manifest" && fail "installed outside the prefix"
[ "$(cd "$prefix" && find . ! -type d | sort)" = "$(sed "s|^$prefix|.|" "$work/manifest" | sort)" ] ||
    fail "the prefix holds files the manifest does not list"

# Layout: program and music together, a relative launcher, icons of the right sizes.
for f in lib/nimbus-vale/nimbus-vale lib/nimbus-vale/music.xm share/applications/nimbus-vale.desktop \
         share/man/man6/nimbus-vale.6 share/doc/nimbus-vale/README.md share/doc/nimbus-vale/LICENSE \
         share/doc/nimbus-vale/copyright; do
    [ -f "$prefix/$f" ] || fail "missing $f"
done
link=$(readlink "$prefix/games/nimbus-vale") || fail "games/nimbus-vale is not a symbolic link"
[ "$link" = ../lib/nimbus-vale/nimbus-vale ] || fail "launcher points to $link"
for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/nimbus-vale.png
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
    dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
    [ "$dims" = "${size}x${size}" ] || fail "$icon is $dims"
done

# The desktop entry and the AppStream metainfo validate, and the metainfo launches that entry.
# (That the manual page and --help list the same options is the test help_manual.)
for tool in desktop-file-validate appstreamcli; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/install-deps.sh test installs it)"
done
desktop-file-validate "$prefix/share/applications/nimbus-vale.desktop" >"$work/err" 2>&1 || fail "desktop entry"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null)
[ "$(wc -w <<<"$metainfo")" = 1 ] || fail "share/metainfo holds not exactly one metainfo file: $metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/err" 2>&1 || fail "appstreamcli validate $metainfo"
grep -q '^[IWEP]:' "$work/err" && fail "appstreamcli validate has remarks on $metainfo"
grep -q '<launchable type="desktop-id">nimbus-vale.desktop</launchable>' "$metainfo" ||
    fail "$metainfo does not launch nimbus-vale.desktop"
shot=$prefix/share/doc/nimbus-vale/screenshot.png
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$shot is not a PNG"

# Started through the launcher from elsewhere, the soundtrack of a busy second is not silent;
# a copy of the program without music.xm beside it refuses to capture, naming the file it looked for.
peak() { sox "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'; }
mkdir "$work/elsewhere" "$work/alone"
(cd "$work/elsewhere" && "$prefix/games/nimbus-vale" --capture "$work/d/" --start 17000 --end 18000) 2>"$work/err" ||
    fail "capture through the launcher"
cp "$prefix/lib/nimbus-vale/nimbus-vale" "$work/alone/"
(cd "$work/elsewhere" && "$work/alone/nimbus-vale" --capture "$work/silent/" --start 17000 --end 18000) 2>"$work/err" &&
    fail "a capture without music.xm ran"
grep -q "$work/alone/music.xm" "$work/err" || fail "a capture without music.xm does not name the file"
loud=$(peak "$work/d/soundtrack.wav")
awk -v p="$loud" 'BEGIN { exit !(p > 0.05) }' || fail "installed demo's soundtrack peak is $loud: music not found"

# Uninstalling by the manifest leaves no file behind.
xargs -d '\n' rm -f <"$work/manifest"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "left after uninstalling: $left"
echo "ok: installed, ran through the launcher (soundtrack peak $loud), uninstalled"
