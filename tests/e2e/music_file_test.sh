#!/usr/bin/env bash
# The built program with a bad music.xm beside it: music_file_test.sh BINARY CASE
# The program reads music.xm from its own directory, so each run uses a copy of
# the binary in a scratch directory with the file under test next to it.
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
bin=$1
case_name=$2
good=$(dirname "$bin")/music.xm
export NIMBUS_VALE_TRACE=1
chmod 755 "$work"
# The cases take permissions away; the scratch folder must still go.
at_exit 'chmod -R u+rwx "$work"'
cp "$bin" "$work/nimbus-vale"
xm=$work/music.xm

u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
# Deterministic noise: N bytes.
noise() { LC_ALL=C awk -v n="$1" 'BEGIN { srand(7); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }
# Overwrites 4 bytes at OFFSET with the little-endian VALUE.
put32() {
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) $(($3 >> 24 & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Offsets in the good module: the first pattern, the first instrument, its first sample header.
patterns_at=$((60 + $(u32 "$good" 60)))
pos=$patterns_at
for _ in $(seq "$(u16 "$good" 70)"); do pos=$((pos + $(u32 "$good" $pos) + $(u16 "$good" $((pos + 7))))); done
instrument_at=$pos
sample_header_at=$((instrument_at + $(u32 "$good" $instrument_at)))
size=$(stat -c %s "$good")

# Runs the copy on a fixed step; the exit status must be 0 after a full shutdown.
run() {
    timeout 120 "$work/nimbus-vale" --fixed-step 60000 >"$work/err" 2>&1
    local rc=$?
    [ $rc -ne 124 ] || fail "$1: hung"
    [ $rc -eq 0 ] || fail "$1: exit status $rc"
    grep -q "music closed" "$work/err" || fail "$1: no clean shutdown"
}
# The run says nothing about the music.
expect_silence() {
    run "$1"
    grep -q "music.xm" "$work/err" && fail "$1: unexpected message"
    return 0
}
# The run reports the file in exactly one line that names the reason.
expect_refusal() {
    run "$1"
    [ "$(grep -c "music.xm" "$work/err")" -eq 1 ] || fail "$1: not exactly one line about music.xm"
    grep -q "^nimbus-vale: music.xm: $2" "$work/err" || fail "$1: expected 'music.xm: $2'"
    echo "$1 -> $(grep "music.xm" "$work/err")"
}
reset() { chmod -R u+rwx "$xm" 2>/dev/null; rm -rf "$xm"; }

case "$case_name" in
bad_files)
    cp "$good" "$xm"; expect_silence "the good module"
    reset; expect_silence "no music.xm"
    : >"$xm"; expect_refusal "empty" "too short"
    # Cut inside the fixed header, the song fields, the order table, the first
    # pattern header and data, the first instrument and sample header, and the
    # last sample's data.
    for cut in 16 37 58 61 79 200 $((patterns_at + 4)) $((patterns_at + 20)) $((instrument_at + 2)) \
        $((instrument_at + 100)) $((sample_header_at + 20)) $((size - 1)); do
        reset; head -c "$cut" "$good" >"$xm"; expect_refusal "cut to $cut bytes" ""
    done
    reset; noise 4096 >"$xm"; expect_refusal "random bytes" "not an extended module"
    reset; { head -c 60 "$good"; noise 2000; } >"$xm"; expect_refusal "random bytes after a good header" ""
    reset; cp "$good" "$xm"; put32 "$xm" "$sample_header_at" 4000000000
    expect_refusal "a sample longer than the file" "instrument 1 sample data runs past"
    reset; cp "$good" "$xm"; put32 "$xm" "$instrument_at" 3000000000
    expect_refusal "an instrument header longer than the file" "instrument 1 header runs past"
    reset; truncate -s 100M "$xm"; expect_refusal "a sparse 100 MiB file" "far too large"
    reset; mkdir "$xm"; expect_silence "a directory"
    reset; mkfifo "$xm"; expect_silence "a FIFO"
    ;;
unreadable)
    # No read permission: the file cannot be read, so the demo runs silent. Root
    # ignores file permissions, so as root the run is made as the user nobody.
    cp "$good" "$xm"
    chmod 000 "$xm"
    if [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || { echo "skipped: no setpriv to drop root"; exit 0; }
        chmod 755 "$work/nimbus-vale"
        chmod 777 "$work"
        # nobody may not be able to read the build tree: the sanitizer build's
        # preloaded library and leak suppressions go along as copies.
        preload=${LD_PRELOAD:-}
        lsan=${LSAN_OPTIONS:-}
        if [ -n "$preload" ]; then
            cp "$preload" "$work/preload.so" && chmod 755 "$work/preload.so" && preload=$work/preload.so
        fi
        options=""
        IFS=: read -r -a fields <<<"$lsan"
        for field in "${fields[@]}"; do
            if [ "${field%%=*}" = suppressions ]; then
                cp "${field#*=}" "$work/lsan.supp" && chmod 644 "$work/lsan.supp"
                field=suppressions=$work/lsan.supp
            fi
            options=${options:+$options:}$field
        done
        lsan=$options
        LD_PRELOAD=$preload LSAN_OPTIONS=$lsan HOME=$work timeout 120 \
            setpriv --reuid=nobody --regid=nogroup --clear-groups \
            "$work/nimbus-vale" --fixed-step 60000 >"$work/err" 2>&1
        rc=$?
        [ $rc -eq 0 ] || fail "unreadable: exit status $rc"
        grep -q "music closed" "$work/err" || fail "unreadable: no clean shutdown"
        grep -q "music.xm" "$work/err" && fail "unreadable: unexpected message"
    else
        expect_silence "unreadable"
    fi
    ;;
capture)
    # A capture never goes silent on its own: without its music it stops
    # before drawing anything, with one line naming the file; --no-music asks
    # for the silent soundtrack, and its part tag says so.
    for bad in missing cut; do
        reset
        [ $bad = cut ] && head -c 300 "$good" >"$xm"
        "$work/nimbus-vale" --capture "$work/out/" --start 17000 --end 17100 >/dev/null 2>"$work/err" </dev/null
        rc=$?
        [ $rc -eq 1 ] || fail "$bad music.xm: exit status $rc"
        [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^nimbus-vale: $xm: .*--no-music" "$work/err" ||
            fail "$bad music.xm: not one line naming $xm"
        [ ! -e "$work/out" ] || fail "$bad music.xm: wrote its output"
    done
    "$work/nimbus-vale" --capture "$work/out/" --start 17000 --end 17100 --no-music --part 1/1 >/dev/null \
        2>"$work/err" </dev/null || fail "--no-music"
    [ "$(ls "$work/out" | grep -c '^frame_')" -eq 7 ] || fail "--no-music: frames missing"
    sox "$work/out/soundtrack.wav" -n stat 2>&1 | grep -q "Maximum amplitude: *0.000000" || fail "--no-music: not silent"
    grep -q " music:none$" "$work/out/nimbus-vale-part.txt" || fail "--no-music: the part's tag does not say so"
    ;;
*) unknown_case ;;
esac
echo "ok: $case_name"
