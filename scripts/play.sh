#!/usr/bin/env bash
# Installs what is missing, builds the demo and plays it. Extra arguments go to the demo.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
exec build/nimbus-vale "$@"
