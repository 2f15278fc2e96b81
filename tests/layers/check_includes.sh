#!/usr/bin/env bash
# The include layers hold: every project include runs down the layers
#   runtime -> scenes -> geometry -> engine -> assets, and tools -> assets
# (bench, tests and fuzz sit on top and may include anything); inside the
# runtime, its folders run down too:
#   runtime (entry point) -> capture -> platform -> play, audio -> sys
# (play draws with GL and knows nothing of SDL, sound or files), and
# capture -> options -> the formats table (runtime/capture/formats.h) and
# the frame timing (runtime/play/frame_timing.h, no GL): the option table
# touches no file, so the web page builds it too; the runtime
# includes from scenes/ only the timeline table and the shared textures (it
# names no scene), and no two modules (a .h with its .cpp) include each other
# in a circle. Prints every breach and exits 1 when there is one.
#   check_includes.sh SOURCE_DIR
set -eu
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
cd "${1:?usage: check_includes.sh SOURCE_DIR}"

# One line per include: the including file, then the included file as a path
# from the top (a bare name is looked up beside the including file; includes
# of files that are not in the tree, such as generated sources, are left out).
edges=$(find assets engine geometry scenes runtime tools bench tests fuzz packaging \
            -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) 2>/dev/null | sort |
    while read -r file; do
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
            while read -r inc; do
                if [ -f "$inc" ] && [ "${inc#*/}" != "$inc" ]; then
                    echo "$file $inc"
                elif [ -f "$(dirname "$file")/$inc" ]; then
                    echo "$file $(dirname "$file")/$inc"
                fi
            done
    done)
[ -n "$edges" ] || { echo "no includes found under $(pwd)"; exit 1; }

echo "$edges" | awk '
function layer(path) { split(path, part, "/"); return part[1] }
# The runtime folder a file sits in ("runtime" for the files at its top).
function folder(path,    n) {
    n = split(path, part, "/")
    return n >= 3 ? part[1] "/" part[2] : part[1]
}
# What a runtime folder may include of the runtime.
function runtimeAllowed(from, to,    f, t) {
    f = folder(from); t = folder(to)
    if (f == t || f == "runtime") return 1
    if (f == "runtime/sys") return 0
    if (f == "runtime/audio") return t == "runtime/sys"
    if (f == "runtime/play") return 0
    if (f == "runtime/platform") return t == "runtime/play" || t == "runtime/audio" || t == "runtime/sys"
    if (f == "runtime/options") return to == "runtime/capture/formats.h" || to == "runtime/play/frame_timing.h"
    if (f == "runtime/capture") return t == "runtime/platform" || t == "runtime/play" || t == "runtime/audio" ||
                                       t == "runtime/sys" || t == "runtime/options"
    return 0
}
# What a layer may include; bench, tests and fuzz may include anything.
function allowed(from, to,    l, t) {
    l = layer(from); t = layer(to)
    if (l == "assets") return t == "assets"
    if (l == "engine") return t == "engine" || t == "assets"
    if (l == "geometry") return t == "geometry" || t == "engine" || t == "assets"
    if (l == "scenes") return t == "scenes" || t == "geometry" || t == "engine" || t == "assets"
    if (l == "runtime") return (t == "runtime" && runtimeAllowed(from, to)) ||
                               t == "geometry" || t == "engine" || t == "assets" ||
                               to == "scenes/timeline.h" || to == "scenes/shared_textures.h"
    if (l == "tools") return t == "tools" || t == "assets"
    if (l == "packaging") return t == "packaging"
    return 1
}
function module(path) { sub(/\.(h|cpp|c)$/, "", path); return path }
{
    if (!allowed($1, $2)) { print "layer breach: " $1 " includes " $2; bad = 1 }
    a = module($1); b = module($2)
    if (a != b && !((a, b) in edge)) { edge[a, b] = 1; out[a] = out[a] " " b; nodes[a] = 1; nodes[b] = 1 }
}
# Depth-first search; a module met again while still on the path closes a circle.
function visit(m,    n, i, next_, k, cycle) {
    state[m] = 1; path[++depth] = m
    n = split(out[m], next_, " ")
    for (i = 1; i <= n; ++i) {
        if (state[next_[i]] == 1) {
            cycle = next_[i]
            for (k = depth; path[k] != next_[i]; --k) cycle = path[k] " -> " cycle
            print "include circle: " next_[i] " -> " cycle; bad = 1
        } else if (state[next_[i]] == 0) {
            visit(next_[i])
        }
    }
    state[m] = 2; --depth
}
END {
    for (m in nodes) if (state[m] == 0) visit(m)
    exit bad
}'
