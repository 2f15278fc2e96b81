#!/usr/bin/env bash
# The demo as a web page: the program built to WebAssembly with Debian's
# emscripten, drawn through the project's own GL 1.x layer over WebGL 2, with
# the soundtrack rendered by the native program and encoded as Opus.
#
#   scripts/web.sh [build] [--out DIR] [--native DIR]
#       installs what is missing (scripts/install-deps.sh web), builds the
#       native program and its tools (in DIR/tree-native, unless --native names
#       a native build tree to take them from) and the page into DIR
#       (default build-web/): index.html and its files, nothing fetched from
#       elsewhere when it runs, and beside the large ones FILE.gz, the same
#       compressed once, for a server to send as it is (Content-Encoding: gzip)
#   scripts/web.sh serve [--out DIR] [--port N]
#       serves DIR on http://127.0.0.1:N/ (default 8000) with Python's
#       http.server (scripts/serve_page.py), FILE.gz for FILE to a browser
#       that takes gzip
set -eu
cd "$(dirname "$0")/.."
what=build
[ $# -gt 0 ] && [[ $1 != --* ]] && { what=$1; shift; }
out=build-web
native=""
port=8000
while [ $# -gt 0 ]; do
    case $1 in
        --out) out=$2; shift 2 ;;
        --native) native=$2; shift 2 ;;
        --port) port=$2; shift 2 ;;
        *) echo "web.sh: unknown argument '$1' (see the top of scripts/web.sh)" >&2; exit 2 ;;
    esac
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

case $what in
    build) ;;
    serve)
        [ -f "$out/index.html" ] || { echo "web.sh: no page in $out yet: run scripts/web.sh first" >&2; exit 1; }
        exec python3 scripts/serve_page.py "$out" "$port"
        ;;
    *) echo "web.sh: unknown command '$what' (build or serve)" >&2; exit 2 ;;
esac

scripts/install-deps.sh web
jobs=$(nproc)
if [ -z "$native" ]; then
    echo "== the native program and its tools, which make the page's pictures and soundtrack"
    native=$out/tree-native
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DNV_BUILD_TESTS=OFF -DNV_WERROR=OFF >/dev/null
    cmake --build "$native" -j"$jobs"
fi
native=$(cd "$native" && pwd)
echo "== the page, built to WebAssembly"
emcmake cmake -S . -B "$out/tree-wasm" -DCMAKE_BUILD_TYPE=Release -DNV_HOST_BUILD="$native" \
    -DNV_PAGE_DIR="$out" >/dev/null
cmake --build "$out/tree-wasm" -j"$jobs"
echo "The page is in $out: scripts/web.sh serve, then open http://127.0.0.1:$port/"
