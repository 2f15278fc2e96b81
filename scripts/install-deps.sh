#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the demo and the tests
# need and this machine lacks.
set -eu
packages=(
    build-essential cmake pkg-config            # compiler and build
    libsdl1.2-compat-dev libsdl-mixer1.2-dev    # display, events, clock; module playback
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri  # OpenGL and GLU; Mesa's llvmpipe for headless runs
    libegl1 libegl-mesa0                        # the headless (offscreen) GL context comes through EGL
    libfreetype-dev fonts-dejavu-core           # text picture generator
    libpng-dev libsndfile1-dev                  # capture: PNG frames, WAV soundtrack
    zlib1g-dev                                  # the larger text pictures, stored compressed
    googletest libgtest-dev                     # unit tests
    libxmp-dev xmp openmpt123 sox               # music checks: independent module players
    ffmpeg                                      # video capture
    parallel                                    # capture in parts: GNU parallel runs them in the tests and docs
    valgrind                                    # memory check of a whole run
    desktop-file-utils                          # checks the installed desktop entry
    xvfb xauth xdotool                          # controls tests: a virtual X display and real key presses
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
