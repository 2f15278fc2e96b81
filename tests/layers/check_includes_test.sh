#!/usr/bin/env bash
# The include check on small trees: a tree that keeps the layers passes; an
# include up a layer, a runtime file naming a scene and a circle of modules
# each fail with a line naming them.
#   check_includes_test.sh CHECK_SCRIPT
set -eu
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null
check=${1:?usage: check_includes_test.sh CHECK_SCRIPT}
check=$(cd "$(dirname "$check")" && pwd)/$(basename "$check")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# A tree of one file per layer, each including the one below.
base() {
    rm -rf "$work/t" && mkdir -p "$work/t"/{assets,engine,geometry,scenes,runtime/play,runtime/capture,runtime/sys,tools/gen,tests}
    cd "$work/t"
    echo '#pragma once' >assets/table.h
    printf '#include "assets/table.h"\n' >engine/math.h
    printf '#include "engine/math.h"\n' >geometry/shape.h
    printf '#include "geometry/shape.h"\n#include "scenes/stars.h"\n' >scenes/timeline.h
    printf '#include "geometry/shape.h"\n' >scenes/stars.h
    printf '#include "scenes/stars.h"\n' >scenes/stars.cpp
    printf '#include "scenes/timeline.h"\n#include "runtime/play/driver.h"\n' >runtime/play/driver.cpp
    printf '#include "engine/math.h"\n' >runtime/play/driver.h
    echo '#pragma once' >runtime/sys/files.h
    printf '#include "runtime/play/driver.h"\n#include "runtime/sys/files.h"\n' >runtime/capture/sink.cpp
    printf '#include "runtime/capture/sink.h"\n' >runtime/main.cpp
    echo '#pragma once' >runtime/capture/sink.h
    printf '#include "local.h"\n#include "assets/table.h"\n' >tools/gen/gen.cpp
    echo '#pragma once' >tools/gen/local.h
    printf '#include "runtime/play/driver.h"\n#include "scenes/stars.h"\n' >tests/driver_test.cpp
}

# name | change to the base tree | what the report must say ("" = passes)
while IFS='|' read -r name change expect; do
    base
    eval "$change"
    if out=$("$check" "$work/t" 2>&1); then
        [ -z "$expect" ] || { echo "FAIL: $name passed"; fail=1; }
    else
        if [ -z "$expect" ]; then
            echo "FAIL: $name refused: $out"; fail=1
        elif ! grep -qF -- "$expect" <<<"$out"; then
            echo "FAIL: $name: report lacks '$expect': $out"; fail=1
        fi
    fi
done <<'CASES'
layers kept|:|
engine includes the runtime|echo '#include "runtime/play/driver.h"' >>engine/math.h|layer breach: engine/math.h includes runtime/play/driver.h
geometry includes a scene|echo '#include "scenes/stars.h"' >>geometry/shape.h|layer breach: geometry/shape.h includes scenes/stars.h
runtime names a scene|echo '#include "scenes/stars.h"' >>runtime/play/driver.cpp|layer breach: runtime/play/driver.cpp includes scenes/stars.h
play includes capture|echo '#include "runtime/capture/sink.h"' >>runtime/play/driver.cpp|layer breach: runtime/play/driver.cpp includes runtime/capture/sink.h
sys includes play|echo '#include "runtime/play/driver.h"' >>runtime/sys/files.h|layer breach: runtime/sys/files.h includes runtime/play/driver.h
a tool includes the engine|echo '#include "engine/math.h"' >>tools/gen/gen.cpp|layer breach: tools/gen/gen.cpp includes engine/math.h
two modules in a circle|printf '#include "runtime/play/view.h"\n' >>runtime/play/driver.cpp; printf '#include "runtime/play/driver.h"\n' >runtime/play/view.cpp; echo '#pragma once' >runtime/play/view.h|include circle:
CASES

[ $fail -eq 0 ] && echo "include check: all cases behave"
exit $fail
