#!/usr/bin/env bash
# Installs, from Debian's packages (and npm's, for the web tests), what one or
# more uses of the project need and this machine lacks. This is the project's
# one package list.
#
#   scripts/install-deps.sh [SET]...      (default: test)
#
#   play           build the program and its music and play it
#   capture        play, plus ffmpeg for capturing videos (as scripts/play.sh does with no display)
#   web            capture, plus emscripten, Chromium and the web tests' npm package (scripts/web.sh)
#   package        play, plus what cpack needs for the Debian package (scripts/package.sh)
#   test           web and package, plus everything scripts/test.sh and .ci/run need
#   bench          test, plus what bench/run.sh uses (gnuplot, jq, bc, time)
#   fuzz           play, plus clang for fuzz/run.sh
#   contact-sheet  play, plus ImageMagick's montage for scripts/contact-sheet.sh
#   --list SET...  prints the packages of the sets, one a line, and installs nothing
#
# A package named npm:NAME comes from the npm registry, at the version that
# tests/web/package-lock.json pins, into tests/web/node_modules.
set -eu

# package              set            why
list='
build-essential        play           compiler and make
cmake                  play           the build
pkg-config             play           finds the libraries below
libsdl1.2-compat-dev   play           display, events, clock (SDL 1.2 API on SDL2)
libsdl-mixer1.2-dev    play           module playback
libmikmod-dev          play           the module player inside the mixer, run directly for exact seeking
libgl-dev              play           OpenGL
libglu1-mesa-dev       play           GLU
libgl1-mesa-dri        play           Mesa drivers, llvmpipe for headless runs
libegl1                play           the headless (offscreen) GL context comes through EGL
libegl-mesa0           play           Mesa behind EGL
libfreetype-dev        play           text picture generator
fonts-dejavu-core      play           the font of the text pictures
libpng-dev             play           capture: PNG frames, icons
libsndfile1-dev        play           capture: WAV soundtrack
nettle-dev             play           capture: SHA-256 checksums that parts carry
libx11-dev             play           a lost X display ends the run at once (the program sets the Xlib handler)
libwayland-dev         play           asks a Wayland compositor for a seat before SDL starts (SDL 2.26 crashes without one)
libdecor-0-plugin-1-cairo play        title bar and close button of the window under Wayland (libdecor draws them)
libasound2-dev         play           silences the lines of alsa-lib while the sound device opens
zlib1g-dev             play           the larger text pictures, stored compressed
ffmpeg                 capture        video capture (found on the PATH at run time), and the web soundtrack
emscripten             web            the web page: the program built to WebAssembly
chromium               web            the web tests: the browser, headless
npm:puppeteer-core     web            the web tests drive Chromium with it
python3                web            scripts/web.sh serve: a local web server (http.server)
file                   package        the Debian package: CPack tells the files it strips and hands to dpkg-shlibdeps by their type
parallel               test           capture in parts: GNU parallel runs the parts in their test
procps                 test           the capture fault tests look for processes left behind (pgrep)
googletest             test           unit tests
libgtest-dev           test           unit tests
libxmp-dev             test           music checks: an independent module player
xmp                    test           music checks: an independent module player
openmpt123             test           music checks: an independent module player
sox                    test           music checks: audio levels
valgrind               test           memory check of a whole run
desktop-file-utils     test           checks the installed desktop entry
appstream              test           checks the installed AppStream metainfo
xvfb                   test           controls tests: a virtual X display
xauth                  test           controls tests: a virtual X display
xdotool                test           controls tests: real key presses
weston                 test           display tests: a Wayland compositor with no seat (its headless backend)
libegl-dev             test           tests of the GL 1.x layer: a native GLES 3 context through EGL
gnuplot-nox            bench          the frame-time curve
jq                     bench          the benchmark JSON
bc                     bench          capture speed figures
time                   bench          the CPU time of a capture, for its efficiency
clang                  fuzz           libFuzzer
imagemagick            contact-sheet  montage
'

# A set with what it builds on.
expand() {
    case $1 in
        play) echo play ;;
        capture) echo play capture ;;
        web) echo play capture web ;;
        package) echo play package ;;
        test) echo play capture web package test ;;
        bench) echo play capture web package test bench ;;
        fuzz) echo play fuzz ;;
        contact-sheet) echo play contact-sheet ;;
        *) echo "install-deps.sh: unknown set '$1' (play, capture, web, package, test, bench, fuzz, contact-sheet)" >&2; return 1 ;;
    esac
}

list_only=0
if [ "${1:-}" = --list ]; then list_only=1; shift; fi
[ $# -gt 0 ] || set -- test
wanted=" "
for s in "$@"; do wanted+="$(expand "$s") "; done
packages=()
while read -r p set _; do
    [ -n "$p" ] && [[ $wanted == *" $set "* ]] && packages+=("$p")
done <<<"$list"
if [ $list_only -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
npm_missing=()
npm_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
for p in "${packages[@]}"; do
    if [[ $p == npm:* ]]; then
        [ -d "$npm_dir/node_modules/${p#npm:}" ] || npm_missing+=("${p#npm:}")
        continue
    fi
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${#missing[@]} Debian packages for: $* (${missing[*]})"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#npm_missing[@]} -gt 0 ]; then
    # A machine that brings its own Node.js brings its npm too, and Debian's npm
    # does not install beside another Node.js. On a fresh Debian 12 the only
    # Node.js is Debian's (emscripten needs it), without npm: Debian's npm goes
    # with it, and the pinned packages take its Node.js 18.
    if ! command -v npm >/dev/null; then
        echo "Installing Debian's npm for: ${npm_missing[*]}"
        sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        [ ${#missing[@]} -gt 0 ] || $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends nodejs npm
    fi
    command -v npm >/dev/null || { echo "install-deps.sh: npm is needed for ${npm_missing[*]} and is not installed" >&2; exit 1; }
    echo "Installing from npm, as tests/web/package-lock.json pins them: ${npm_missing[*]}"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
