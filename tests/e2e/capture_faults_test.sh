#!/usr/bin/env bash
# Fault cases of offline capture on the built program: capture_faults_test.sh BINARY CASE
# In every case: no exit 0 with less than the summary claims, no good file
# lost, no process or working file left, and a reason for every failure.
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
bin=$1
case_name=$2
export SDL_AUDIODRIVER=dummy
at_exit 'mountpoint -q "$work/disk" 2>/dev/null && umount "$work/disk"'

# Short and at a low rate: a video of 21 frames; 17 frames in two stretches.
one=(--start 17000 --end 19000 --fps 10 --jobs 1)
two=(--start 120000 --end 128000 --fps 2 --jobs 2)

# Frames an output holds: packets of a video, frame files of a directory.
held() {
    if [ -d "$1" ]; then ls "$1" | grep -c '^frame_'; else video_packets "$1"; fi
}

# Waits until a capture into DIR has written frames under its working name.
wait_for_frames() {
    local i
    for i in $(seq 600); do
        find "$1" -maxdepth 3 -path '*nimbus-vale-*' -type f -size +0 ! -name '*lock' 2>/dev/null | grep -q . && return 0
        sleep 0.1
    done
    fail "no frame written into $1 within 60 s"
}

# The summary's count equals what the output holds, and a directory's
# soundtrack is exactly its frames' time: n frames at FPS are round(n 1000 / FPS)
# ms, 48 samples each.
summary_matches() {
    local out=$1 n fps=${3:-60} samples
    n=$(sed -n 's/.*stopped after \([0-9]*\) of.*/\1/p' "$work/err" | tail -n 1)
    [ -n "$n" ] || fail "$2: no 'stopped after' summary"
    if [ "$n" -eq 0 ]; then
        [ ! -e "$out" ] || fail "$2: says nothing was kept, but $out exists"
        grep -q "nothing was written\|is left as it was" "$work/err" || fail "$2: no word that nothing was written"
        return
    fi
    [ "$(held "$out")" = "$n" ] || fail "$2: summary says $n frames, $out holds $(held "$out")"
    if [ -d "$out" ]; then
        [ -f "$out/soundtrack.wav" ] || fail "$2: no soundtrack"
        [ "$(ls "$out" | grep '^frame_' | tail -n 1)" = "$(printf 'frame_%06d.png' $((n - 1)))" ] || fail "$2: frames not from 0"
        samples=$(ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 "$out/soundtrack.wav")
        want=$(awk -v n="$n" -v fps="$fps" 'BEGIN { printf "%d", int(n * 1000 / fps + 0.5) * 48 }')
        [ "$samples" = "$want" ] || fail "$2: the soundtrack holds $samples samples, the $n frames take $want"
    fi
}

case "$case_name" in
disk_full)
    # A small disk that fills in the middle or at the very end of the output:
    # exit 1 with the reason, the earlier good output untouched, nothing left.
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: mounting a small tmpfs needs root"
        exit 77
    fi
    mkdir -p "$work/ref" "$work/disk"
    mount -t tmpfs -o size=64m tmpfs "$work/disk" || { echo "SKIP: cannot mount a tmpfs here"; exit 77; }
    while read -r name args; do
        eval "set -- $args"
        rm -rf "$work/ref/"* "$work/ref/".[!.]*
        "$bin" --capture "$work/ref/$name" "$@" 2>"$work/err" || fail "$name $args: reference capture"
        size=$(du -sb "$work/ref/$name" | cut -f1)
        good="$work/disk/$name"
        cp -r "$work/ref/${name%/}" "$work/disk/"
        sum=$( (cd "$work/disk" && find "$name" -type f -exec md5sum {} + | sort) )
        for room in half end; do
            # What is free on the disk: half the output, or all but its last 2 KB.
            if [ $room = half ]; then want=$((size / 2)); else want=$((size - 2048)); fi
            rm -f "$work/disk/filler"
            avail=$(df --output=avail -B1 "$work/disk" | tail -n 1)
            fallocate -l $((avail - want)) "$work/disk/filler" || fail "filler"
            "$bin" --capture "$good" "$@" 2>"$work/err"
            rc=$?
            what="$name $args, room $room"
            [ $rc -eq 1 ] || fail "$what: exit status $rc"
            grep -q "No space left on device" "$work/err" || fail "$what: no reason given"
            grep -q "captured" "$work/err" && fail "$what: claims a capture"
            [ "$sum" = "$( (cd "$work/disk" && find "$name" -type f -exec md5sum {} + | sort) )" ] ||
                fail "$what: the earlier output changed"
            only_these_in "$work/disk" "${name%/}" filler
            no_process_left "$what"
        done
        rm -rf "$good" "$work/disk/filler"
    done <<'CASES'
x.mkv --start 17000 --end 19000 --fps 10 --jobs 1
x.mp4 --start 120000 --end 128000 --fps 2 --jobs 2
frames/ --start 17000 --end 19000 --fps 10 --jobs 1
frames/ --start 120000 --end 128000 --fps 2 --jobs 2
shot.png --start 17000
CASES
    # A directory join onto the full disk names its output, not a part's frame.
    rm -rf "${work:?}/ref/"*
    for k in 1 2; do
        "$bin" --capture "$work/ref/d$k/" "${one[@]}" --part "$k/2" 2>"$work/err" </dev/null || fail "directory part $k"
    done
    size=$(du -sbc "$work/ref/d1" "$work/ref/d2" | tail -n 1 | cut -f1)
    avail=$(df --output=avail -B1 "$work/disk" | tail -n 1)
    fallocate -l $((avail - size / 2)) "$work/disk/filler" || fail "filler"
    "$bin" --join "$work/disk/j/" "$work/ref/d1" "$work/ref/d2" 2>"$work/err" </dev/null
    rc=$?
    [ $rc -eq 1 ] || fail "a directory join onto a full disk: exit status $rc"
    grep -q "$work/disk/j/.*No space left on device" "$work/err" || fail "a directory join onto a full disk: the output is not named"
    grep -q "nimbus-vale-" "$work/err" && fail "a directory join onto a full disk names a working file"
    grep -q "$work/ref" "$work/err" && fail "a directory join onto a full disk names a part"
    only_these_in "$work/disk" filler
    ;;
signals)
    # A stop early (at 0.5 s: start-up, the soundtrack being mixed) or late
    # (a second after the first frames are written), for one process and for
    # stretches: exit 130, and the output holds what the summary says.
    # One case stops over an earlier output: that stays, the result goes beside it.
    mkdir -p "$work/keep"
    "$bin" --capture "$work/keep/x.mkv" "${one[@]}" 2>"$work/err" || fail "earlier output"
    earlier=$(md5sum <"$work/keep/x.mkv")
    while read -r sig when out args; do
        eval "set -- $args"
        what="SIG$sig at $when s to $out $args"
        "$bin" --capture "$work/$out" "$@" 2>"$work/err" &
        pid=$!
        if [ "$when" = late ]; then
            wait_for_frames "$(dirname "$work/$out")"
            sleep 1
        else
            # Early, but after start-up has put the handlers in place: a slow,
            # loaded machine (or the sanitizers) can take longer than $when to
            # reach main().
            wait_until 60 catches $pid "$sig" || fail "$what: the program never caught SIG$sig"
            sleep "$when"
        fi
        kill -s "$sig" $pid
        wait $pid
        rc=$?
        [ $rc -eq 130 ] || fail "$what: exit status $rc"
        if [ "$out" = keep/x.mkv ]; then
            [ "$(md5sum <"$work/keep/x.mkv")" = "$earlier" ] || fail "$what: the earlier output changed"
            summary_matches "$work/keep/x.partial.mkv" "$what"
            rm -f "$work/keep/x.partial.mkv"
            only_these_in "$work/keep" x.mkv
        else
            fps=60
            for ((arg = 1; arg < $#; ++arg)); do [ "${!arg}" = --fps ] && { next=$((arg + 1)); fps=${!next}; }; done
            summary_matches "$work/${out%/}" "$what" "$fps"
            rm -rf "${work:?}/${out%/}"
        fi
        no_process_left "$what"
        only_these_in "$work" keep err
    done <<'CASES'
TERM 0.5 a.mkv --end 60000 --jobs 1
HUP 0.5 d/ --end 60000 --fps 10 --jobs 3
INT late b.mkv --start 20000 --end 100000 --fps 30 --jobs 3
HUP late c.webm --start 20000 --end 100000 --fps 10 --jobs 1
TERM late e/ --start 20000 --end 100000 --fps 30 --jobs 3
INT late keep/x.mkv --start 20000 --end 100000 --fps 10 --jobs 1
CASES
    ;;
parent_killed)
    # SIGKILL of the capture ends its stretches and their encoders; the next
    # capture in the directory, to any name, clears what was left, and leaves
    # alone what a running capture to a third name writes.
    "$bin" --capture "$work/x.mkv" --start 20000 --end 100000 --fps 30 --jobs 3 2>"$work/err" </dev/null &
    pid=$!
    wait_for_frames "$work"
    kill -s KILL $pid
    wait $pid 2>/dev/null
    no_process_left "after SIGKILL"
    ls -A "$work" | grep -q '^\.x\.mkv\.nimbus-vale-' || fail "SIGKILL left nothing to clear"
    "$bin" --capture "$work/z.mkv" --start 20000 --end 60000 --fps 10 --jobs 2 2>"$work/err.z" </dev/null &
    running=$!
    wait_until 60 sh -c "ls -A '$work' | grep -q '^\.z\.mkv\.nimbus-vale-lock'" || fail "z.mkv never started"
    "$bin" --capture "$work/y.mkv" "${one[@]}" 2>"$work/err" </dev/null || fail "capture to another name after SIGKILL"
    ls -A "$work" | grep -q '^\.x\.mkv\.' && fail "the killed capture's work files stay: $(ls -A "$work")"
    ls -A "$work" | grep -q '^\.z\.mkv\.nimbus-vale-lock' || fail "the running capture's lock was taken"
    wait $running || { cat "$work/err.z" >"$work/err"; fail "the running capture failed"; }
    rm -f "$work/err.z"
    "$bin" --capture "$work/x.mkv" "${one[@]}" 2>"$work/err" </dev/null || fail "capture after SIGKILL"
    [ "$(video_packets "$work/x.mkv")" = 21 ] || fail "capture after SIGKILL holds $(video_packets "$work/x.mkv") frames"
    only_these_in "$work" x.mkv y.mkv z.mkv err
    ;;
fake_ffmpeg)
    # An ffmpeg that fails, that writes nothing but exits 0, that writes a
    # file but reports an error, one that stops reading, and one that writes
    # every frame at another rate: never success,
    # always a reason, the earlier output untouched, no process left.
    mkdir -p "$work/fake" "$work/out"
    real=$(command -v ffmpeg)
    "$bin" --capture "$work/out/x.mkv" "${one[@]}" 2>"$work/err" || fail "earlier output"
    earlier=$(md5sum <"$work/out/x.mkv")
    while read -r kind stop reason; do
        case $kind in
        fails) printf '#!/bin/sh\necho "encoder exploded" >&2\nexit 1\n' ;;
        empty) printf '#!/bin/sh\ncat >/dev/null\nexit 0\n' ;;
        complains) printf '#!/bin/sh\n"%s" "$@" || exit\necho "Error writing trailer: No space left on device" >&2\n' "$real" ;;
        hangs) printf '#!/bin/sh\nhead -c 1 >/dev/null\necho $$ >"%s/fake.pid"\nexec sleep 600\n' "$work" ;;
        # Every frame, at half the rate it was given: the count is right, the times are not.
        retimes) printf '#!/bin/bash\na=(); p=\nfor x in "$@"; do [ "$p" = -framerate ] && x=$((x / 2)); a+=("$x"); p=$x; done\nexec "%s" "${a[@]}"\n' "$real" ;;
        esac >"$work/fake/ffmpeg"
        chmod +x "$work/fake/ffmpeg"
        for args in "${one[*]}" "${two[*]}"; do
            what="ffmpeg that $kind, $args"
            rm -f "$work/fake.pid"
            PATH="$work/fake:$PATH" "$bin" --capture "$work/out/x.mkv" $args 2>"$work/err" &
            pid=$!
            if [ "$stop" != - ]; then
                # Once the hung encoder has taken the first byte of a frame.
                for i in $(seq 600); do [ -s "$work/fake.pid" ] && break; sleep 0.1; done
                sleep 1
                for sig in ${stop//_/ }; do kill -s "$sig" $pid; sleep 0.2; done
            fi
            started=$(date +%s)
            wait $pid
            rc=$?
            if [ "$stop" != - ] && [ $(($(date +%s) - started)) -gt 10 ]; then
                fail "$what: took more than 10 s to end after the stop"
            fi
            [ $rc -eq 1 ] || fail "$what: exit status $rc"
            grep -q "$reason" "$work/err" || fail "$what: reason '$reason' not given"
            grep -q "captured" "$work/err" && fail "$what: claims a capture"
            [ "$(md5sum <"$work/out/x.mkv")" = "$earlier" ] || fail "$what: the earlier output changed"
            only_these_in "$work/out" x.mkv
            no_process_left "$what"
            if [ -f "$work/fake.pid" ] && kill -0 "$(cat "$work/fake.pid")" 2>/dev/null; then
                fail "$what: the hung ffmpeg is still running"
            fi
            # One process is enough for the cases that do not depend on a join.
            [ "$kind" = hangs ] && break
        done
    done <<'CASES'
fails - encoder exploded
empty - cannot be read
complains - Error writing trailer
hangs INT took no frame for
hangs INT_INT ffmpeg stopped taking frames
retimes - frames a second put it at
CASES
    ;;
spoiled_join)
    # The join of a capture's pieces is checked against the pieces, not by a
    # decode of every frame: an ffmpeg that copies them in the wrong order,
    # changes bytes of their packets, copies a piece made with another codec
    # or leaves one out is caught each time, with the same count of frames
    # where it keeps one.
    mkdir -p "$work/fake" "$work/out"
    real=$(command -v ffmpeg)
    cat >"$work/fake/ffmpeg" <<EOF
#!/bin/bash
# The real ffmpeg, but for the join of the pieces, which it spoils as \$SPOIL says.
case " \$* " in *" concat "*) ;; *) exec "$real" "\$@" ;; esac
for a in "\$@"; do case \$a in file:*pieces.txt) list=\${a#file:} ;; esac; done
case \$SPOIL in
swaps) { sed -n 3,4p "\$list"; sed -n 1,2p "\$list"; } >"\$list.new" && mv "\$list.new" "\$list" ;;
drops) sed -i 3,4d "\$list" ;;
recodes)
    piece=\$(sed -n "3s/^file 'file:\\(.*\\)'\$/\\1/p" "\$list")
    "$real" -v error -nostdin -i "file:\$piece" -map 0:v -c:v mpeg4 -f matroska "file:\$piece.other" &&
        mv "\$piece.other" "\$piece" || exit 1 ;;
noise) set -- "\${@:1:\$#-1}" -bsf:v noise=amount=200 "\${@: -1}" ;;
esac
exec "$real" "\$@"
EOF
    chmod +x "$work/fake/ffmpeg"
    while read -r spoil reason; do
        SPOIL=$spoil PATH="$work/fake:$PATH" "$bin" --capture "$work/out/x.mkv" "${two[@]}" 2>"$work/err"
        rc=$?
        [ $rc -eq 1 ] || fail "a join that $spoil: exit status $rc"
        grep -q -- "$reason" "$work/err" || fail "a join that $spoil: reason '$reason' not given: $(tail -n 2 "$work/err")"
        grep -q "captured" "$work/err" && fail "a join that $spoil: claims a capture"
        [ -z "$(ls -A "$work/out")" ] || fail "a join that $spoil: left $(ls -A "$work/out")"
        no_process_left "a join that $spoil"
    done <<'CASES'
swaps packet 1 of the joined video is not packet 1 of piece 1
noise the joined video
recodes the joined video
drops holds 7 of the 17 frames
CASES
    # The same ffmpeg, spoiling nothing, makes a whole capture.
    SPOIL=none PATH="$work/fake:$PATH" "$bin" --capture "$work/out/x.mkv" "${two[@]}" 2>"$work/err" ||
        fail "the fake ffmpeg that spoils nothing: $(tail -n 2 "$work/err")"
    [ "$(video_frames "$work/out/x.mkv")" = 17 ] || fail "the capture through the fake ffmpeg is not whole"
    ;;
same_name)
    # Two captures to one name at once: the second is refused with a reason,
    # the first completes.
    "$bin" --capture "$work/x.mkv" "${two[@]}" 2>"$work/err.1" &
    pid=$!
    for i in $(seq 600); do ls -A "$work" | grep -q 'nimbus-vale-lock' && break; sleep 0.1; done
    "$bin" --capture "$work/x.mkv" "${one[@]}" 2>"$work/err"
    rc=$?
    wait $pid || { cat "$work/err.1" >"$work/err"; fail "the first capture failed"; }
    [ $rc -eq 1 ] || fail "second capture: exit status $rc"
    grep -q "another capture is writing it" "$work/err" || fail "second capture: no reason"
    [ "$(video_packets "$work/x.mkv")" = 17 ] || fail "x.mkv holds $(video_packets "$work/x.mkv") frames"
    rm -f "$work/err.1"
    only_these_in "$work" x.mkv err
    ;;
directory_over_longer)
    # A shorter directory capture over a longer one keeps no stale frame, and
    # leaves the user's other files alone.
    "$bin" --capture "$work/d/" --start 17000 --end 18000 --fps 10 2>"$work/err" || fail "first capture"
    echo notes >"$work/d/notes.txt"
    "$bin" --capture "$work/d/" --start 17000 --end 17400 --fps 10 2>"$work/err" || fail "second capture"
    [ "$(ls "$work/d" | grep -c '^frame_')" -eq 5 ] || fail "$(ls "$work/d" | grep -c '^frame_') frames, expected 5"
    [ -f "$work/d/notes.txt" ] || fail "the user's file is gone"
    only_these_in "$work" d err
    ;;
stretch_variable)
    # The variable a parallel capture sets for its stretches does nothing in a
    # plain run: the directory gets its soundtrack, the video its sound.
    NIMBUS_VALE_STRETCH="0:$$" "$bin" --capture "$work/d/" "${one[@]}" 2>"$work/err" || fail "directory"
    [ -f "$work/d/soundtrack.wav" ] || fail "no soundtrack.wav"
    NIMBUS_VALE_STRETCH="0:$$" "$bin" --capture "$work/x.mkv" "${one[@]}" 2>"$work/err" || fail "video"
    ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/x.mkv" | grep -q audio || fail "no sound"
    ;;
directory_replace_fails)
    # A re-capture into a directory whose frame is in the way (here a
    # directory of that name) fails as a whole: every old frame and the
    # soundtrack stay as they were.
    "$bin" --capture "$work/d/" "${one[@]}" 2>"$log" || fail "first capture"
    rm "$work/d/frame_000010.png"
    mkdir "$work/d/frame_000010.png"
    sum=$( (cd "$work/d" && find . -type f -exec md5sum {} + | sort) )
    "$bin" --capture "$work/d/" --start 20000 --end 21000 --fps 10 --jobs 1 2>"$log"
    rc=$?
    [ $rc -eq 1 ] || fail "exit status $rc"
    grep -q "is left as it was" "$log" || fail "no word that d/ is left as it was"
    [ "$sum" = "$( (cd "$work/d" && find . -type f -exec md5sum {} + | sort) )" ] || fail "the earlier capture changed"
    [ "$(ls -A "$work/d" | wc -l)" -eq 22 ] || fail "d/ holds $(ls -A "$work/d" | wc -l) entries, not 22"
    only_these_in "$work" d err
    ;;
join_over_part)
    # A join never writes over one of its parts, however the name is spelled:
    # another spelling, a symbolic link, a directory with a slash.
    range=(--start 17000 --end 18000 --fps 10 --jobs 1)
    for k in 1 2; do
        "$bin" --capture "$work/p$k.mkv" "${range[@]}" --part "$k/2" 2>"$log" || fail "video part $k"
        "$bin" --capture "$work/d$k/" "${range[@]}" --part "$k/2" 2>"$log" || fail "directory part $k"
    done
    ln -s p2.mkv "$work/link.mkv"
    ln -s d1 "$work/dlink"
    sum=$( (cd "$work" && find p1.mkv p2.mkv d1 d2 -type f -exec md5sum {} + | sort) )
    while read -r out parts; do
        # shellcheck disable=SC2086 # the parts are split on purpose
        (cd "$work" && "$bin" --join "$out" $parts) 2>"$log"
        rc=$?
        [ $rc -eq 2 ] || fail "--join $out $parts: exit status $rc"
        grep -q "the output is also a part" "$log" || fail "--join $out $parts: no reason"
    done <<'CASES'
./p2.mkv p1.mkv p2.mkv
link.mkv p1.mkv p2.mkv
d1/ d1 d2
dlink/ d1 d2
./d2 d1 d2
CASES
    [ "$sum" = "$( (cd "$work" && find p1.mkv p2.mkv d1 d2 -type f -exec md5sum {} + | sort) )" ] || fail "a part changed"
    no_process_left "joins over a part"
    ;;
no_ffprobe)
    # Without ffprobe a video cannot be checked: refused before anything is
    # drawn (exit 2, one line naming it), for a capture and for a join.
    mkdir -p "$work/only" "$work/fake"
    ln -s "$(command -v ffmpeg)" "$work/only/ffmpeg"
    touch "$work/p1.mkv" "$work/p2.mkv"
    for args in "--capture $work/x.mkv ${one[*]}" "--join $work/x.mkv $work/p1.mkv $work/p2.mkv"; do
        # shellcheck disable=SC2086 # the arguments are split on purpose
        PATH="$work/only" "$bin" $args 2>"$log"
        rc=$?
        [ $rc -eq 2 ] || fail "$args: exit status $rc"
        [ "$(wc -l <"$log")" -eq 1 ] && grep -q "ffprobe" "$log" || fail "$args: not one line naming ffprobe"
        [ ! -e "$work/x.mkv" ] || fail "$args: wrote its output"
    done
    # An ffmpeg that writes a text for the video and says all is well: never a capture.
    printf '#!/bin/sh\ncat >/dev/null\nfor a; do out=$a; done\necho "this is not a video" >"${out#file:}"\n' >"$work/fake/ffmpeg"
    chmod +x "$work/fake/ffmpeg"
    PATH="$work/fake:$PATH" "$bin" --capture "$work/x.mkv" "${one[@]}" 2>"$log"
    rc=$?
    [ $rc -eq 1 ] || fail "a text for a video: exit status $rc"
    grep -q "captured" "$log" && fail "a text for a video counts as captured"
    [ ! -e "$work/x.mkv" ] || fail "a text for a video was kept"
    no_process_left "fake ffmpeg"
    ;;
join_read_only)
    # A join into a directory it may not write names --join, not --capture.
    "$bin" --capture "$work/p1.mkv" --start 17000 --end 18000 --fps 10 --part 1/2 2>"$log" || fail "part 1"
    "$bin" --capture "$work/p2.mkv" --start 17000 --end 18000 --fps 10 --part 2/2 2>"$log" || fail "part 2"
    mkdir "$work/ro"
    chmod 555 "$work/ro"
    chmod 755 "$work"
    as=()
    # Root writes anywhere: the join runs as nobody then.
    [ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as[@]}" "$bin" --join "$work/ro/j.mkv" "$work/p1.mkv" "$work/p2.mkv" 2>"$log"
    rc=$?
    [ $rc -eq 2 ] || fail "exit status $rc"
    grep -q -- "--join $work/ro/j.mkv" "$log" || fail "the message does not name --join"
    grep -q -- "--capture" "$log" && fail "the message names --capture"
    ;;
signal_during_join)
    # A stop while ffmpeg joins, for a join of parts and for the last step of
    # a capture in pieces: exit 130 at once, nothing written, no process
    # left. The join (the one ffmpeg that reads a concat list and writes
    # chapters) is held up by an ffmpeg that sleeps instead of joining.
    "$bin" --capture "$work/p1.mkv" --start 17000 --end 18000 --fps 10 --part 1/2 2>"$log" || fail "part 1"
    "$bin" --capture "$work/p2.mkv" --start 17000 --end 18000 --fps 10 --part 2/2 2>"$log" || fail "part 2"
    mkdir -p "$work/fake"
    printf '#!/bin/sh\ncase "$*" in *concat*map_chapters*) echo $$ >"%s/fake.pid"; exec sleep 600;; esac\nexec "%s" "$@"\n' \
        "$work" "$(command -v ffmpeg)" >"$work/fake/ffmpeg"
    chmod +x "$work/fake/ffmpeg"
    ln -s "$(command -v ffprobe)" "$work/fake/ffprobe"
    for run in "--join $work/j.mkv $work/p1.mkv $work/p2.mkv" "--capture $work/j.mkv ${two[*]}"; do
        rm -f "$work/fake.pid"
        # shellcheck disable=SC2086 # the arguments are split on purpose
        PATH="$work/fake:$PATH" "$bin" $run 2>"$log" &
        pid=$!
        for _ in $(seq 600); do [ -s "$work/fake.pid" ] && break; sleep 0.1; done
        [ -s "$work/fake.pid" ] || fail "$run: the join never started"
        kill -s TERM $pid
        started=$(date +%s)
        wait $pid
        rc=$?
        [ $rc -eq 130 ] || fail "$run: exit status $rc after a stop during the join"
        [ $(($(date +%s) - started)) -le 5 ] || fail "$run: took more than 5 s to end after the stop"
        [ ! -e "$work/j.mkv" ] || fail "$run: a stopped join wrote its output"
        grep -q "nothing was written" "$log" || fail "$run: no word that nothing was written"
        case $run in --capture*) grep -q "frames drawn were discarded" "$log" || fail "$run: no word of the frames drawn" ;; esac
        no_process_left "$run"
        kill -0 "$(cat "$work/fake.pid")" 2>/dev/null && fail "$run: the joining ffmpeg is still running"
    done
    ;;
mismatched_parts)
    # Parts that do not belong together are refused (exit 2, a reason, no
    # output): a video part of another size or without smoothing; directory
    # parts at another rate or from another range, with a frame missing at
    # either end or one too many, or a text where a frame should be.
    range=(--start 17000 --end 18000 --fps 10 --jobs 1)
    "$bin" --capture "$work/p1.mkv" "${range[@]}" --part 1/2 2>"$log" || fail "video part 1"
    "$bin" --capture "$work/p2.mkv" "${range[@]}" --part 2/2 2>"$log" || fail "video part 2"
    "$bin" --capture "$work/small2.mkv" "${range[@]}" --part 2/2 --size 320x240 2>"$log" || fail "small part"
    "$bin" --capture "$work/sharp2.mkv" "${range[@]}" --part 2/2 --no-smooth 2>"$log" || fail "sharp part"
    for k in 1 2; do
        "$bin" --capture "$work/d$k/" "${range[@]}" --part "$k/2" 2>"$log" || fail "directory part $k"
    done
    "$bin" --capture "$work/fast2/" --start 17000 --end 18000 --fps 20 --jobs 1 --part 2/2 2>"$log" || fail "20 fps part"
    "$bin" --capture "$work/late2/" --start 17500 --end 18500 --fps 10 --jobs 1 --part 2/2 2>"$log" || fail "other range"
    # The same part with its first or last frame gone, a stray frame, a text for a frame.
    frames=("$work"/d2/frame_*.png)
    n1=${frames[0]##*/}
    nl=${frames[-1]##*/}
    next=$(printf 'frame_%06d.png' $((10#$(tr -dc 0-9 <<<"$nl") + 1)))
    for v in nofirst nolast stray text; do cp -r "$work/d2" "$work/$v"; done
    rm "$work/nofirst/$n1" "$work/nolast/$nl"
    cp "$work/d2/$nl" "$work/stray/$next"
    echo "not a picture" >"$work/text/$nl"
    while IFS='|' read -r out parts reason; do
        rm -rf "${work:?}/$out"
        # shellcheck disable=SC2086 # the parts are split on purpose
        (cd "$work" && "$bin" --join "$out" $parts) 2>"$log"
        rc=$?
        [ $rc -eq 2 ] || fail "--join $out $parts: exit status $rc"
        grep -q -- "$reason" "$log" || fail "--join $out $parts: reason '$reason' not given"
        [ ! -e "$work/$out" ] || fail "--join $out $parts: wrote its output"
    done <<'CASES'
j.mkv|p1.mkv small2.mkv|other options
j.mkv|p1.mkv sharp2.mkv|other options
j/|d1 fast2|fps
j/|d1 late2|another range
j/|d1 nofirst|where its tag says
j/|d1 nolast|where its tag says
j/|d1 stray|where its tag says
j/|d1 text|is not a PNG picture
CASES
    # The parts that do belong together still join.
    (cd "$work" && "$bin" --join j/ d1 d2 && "$bin" --join j.mkv p1.mkv p2.mkv) 2>"$log" || fail "matching parts"
    ;;
damaged_part)
    # 4 KB of noise in the middle of a part: the join finds its streams no
    # longer match the checksum the part was made with, and refuses it.
    for k in 1 2; do
        "$bin" --capture "$work/p$k.mkv" "${one[@]}" --part "$k/2" 2>"$log" || fail "part $k"
    done
    size=$(stat -c %s "$work/p2.mkv")
    head -c 4096 /dev/urandom | dd of="$work/p2.mkv" bs=1 seek=$((size / 2)) conv=notrunc status=none
    "$bin" --join "$work/j.mkv" "$work/p1.mkv" "$work/p2.mkv" 2>"$log"
    rc=$?
    [ $rc -eq 2 ] || fail "exit status $rc for a damaged part"
    grep -q "p2.mkv: damaged" "$log" || fail "the damaged part is not named"
    [ ! -e "$work/j.mkv" ] || fail "a join of a damaged part wrote its output"
    ;;
parts_that_lie)
    # Parts that are not what they seem are refused (exit 2, the part and the
    # check named, no output): a part of another container under a part's
    # name, a directory part with one byte of a frame or of its soundtrack
    # changed, a part made without its music. Without its music a part is not
    # made at all.
    range=(--start 17000 --end 18000 --fps 10 --jobs 1 --size 160x120)
    for k in 1 2 3; do
        "$bin" --capture "$work/p$k.mp4" "${range[@]}" --part "$k/3" 2>"$log" </dev/null || fail "mp4 part $k"
    done
    for k in 1 3; do
        "$bin" --capture "$work/m$k.mov" "${range[@]}" --part "$k/3" 2>"$log" </dev/null || fail "mov part $k"
    done
    "$bin" --capture "$work/k2.mkv" "${range[@]}" --part 2/3 2>"$log" </dev/null || fail "mkv part"
    for k in 1 2; do
        "$bin" --capture "$work/d$k/" "${range[@]}" --part "$k/2" 2>"$log" </dev/null || fail "directory part $k"
    done
    cp "$work/k2.mkv" "$work/x2.mp4"
    # The part with its last frames cut off and its tags kept.
    ffmpeg -v error -nostdin -i "$work/k2.mkv" -map 0 -c copy -frames:v 2 "$work/cut2.mkv" || fail "cut part"
    cp "$work/p2.mp4" "$work/x2.mov"
    cp -r "$work/d2" "$work/frame2"
    cp -r "$work/d2" "$work/wav2"
    frames=("$work"/frame2/frame_*.png)
    flipped=${frames[1]}
    size=$(stat -c %s "$flipped")
    byte=$(od -An -tu1 -j$((size / 2)) -N1 "$flipped" | tr -d ' ')
    printf "\\$(printf %03o $(((byte + 1) % 256)))" | dd of="$flipped" bs=1 seek=$((size / 2)) conv=notrunc status=none
    # One byte of the middle of a video part: its packets, not their count, change.
    cp "$work/p2.mp4" "$work/flip2.mp4"
    size=$(stat -c %s "$work/flip2.mp4")
    byte=$(od -An -tu1 -j$((size / 2)) -N1 "$work/flip2.mp4" | tr -d ' ')
    printf "\\$(printf %03o $(((byte + 1) % 256)))" | dd of="$work/flip2.mp4" bs=1 seek=$((size / 2)) conv=notrunc status=none
    size=$(stat -c %s "$work/wav2/soundtrack.wav")
    byte=$(od -An -tu1 -j$((size / 2)) -N1 "$work/wav2/soundtrack.wav" | tr -d ' ')
    printf "\\$(printf %03o $(((byte + 1) % 256)))" |
        dd of="$work/wav2/soundtrack.wav" bs=1 seek=$((size / 2)) conv=notrunc status=none
    # The program beside no music.xm: no part without --no-music, and one
    # made with it joins only with parts made without music too.
    mkdir "$work/nomusic"
    cp "$bin" "$work/nomusic/nimbus-vale"
    "$work/nomusic/nimbus-vale" --capture "$work/s2.mp4" "${range[@]}" --part 2/3 2>"$log" </dev/null
    rc=$?
    [ $rc -eq 1 ] || fail "a part without its music: exit status $rc"
    grep -q "nomusic/music.xm" "$log" || fail "a part without its music: the file is not named"
    [ ! -e "$work/s2.mp4" ] || fail "a part without its music was written"
    "$work/nomusic/nimbus-vale" --capture "$work/s2.mp4" "${range[@]}" --part 2/3 --no-music 2>"$log" </dev/null ||
        fail "a part with --no-music"
    while IFS='|' read -r out parts reason; do
        # shellcheck disable=SC2086 # the parts are split on purpose
        (cd "$work" && "$bin" --join "$out" $parts) 2>"$log" </dev/null
        rc=$?
        [ $rc -eq 2 ] || fail "--join $out $parts: exit status $rc"
        grep -q -- "$reason" "$log" || fail "--join $out $parts: reason '$reason' not given"
        [ ! -e "$work/$out" ] || fail "--join $out $parts: wrote its output"
    done <<CASES
j.mp4|p1.mp4 x2.mp4 p3.mp4|x2.mp4: .*a .mkv video
j.mov|m1.mov x2.mov m3.mov|x2.mov: .*a .mp4 video
j/|d1 frame2|frame2: ${flipped##*/} differs from the checksum
j/|d1 wav2|wav2: soundtrack.wav differs from the checksum
j.mp4|p1.mp4 s2.mp4 p3.mp4|s2.mp4 was made without music
j.mp4|p1.mp4 flip2.mp4 p3.mp4|flip2.mp4: damaged: its .* differ from the checksum
j.mkv|cut2.mkv|cut2.mkv: damaged or cut short: holds 2 frames, where its tag says
CASES
    (cd "$work" && "$bin" --join j.mp4 p1.mp4 p2.mp4 p3.mp4 && "$bin" --join j/ d1 d2) 2>"$log" </dev/null ||
        fail "the true parts no longer join"
    ;;
mov_odd_width)
    # A .mov at an odd width is right to its last column: the same frame as
    # the PNG of a directory capture, within 10-bit rounding.
    for size in 17x17 33x25; do
        args=(--start 60000 --end 60000 --fps 10 --jobs 1 --size "$size")
        "$bin" --capture "$work/x.mov" "${args[@]}" 2>"$log" </dev/null || fail "$size: .mov"
        "$bin" --capture "$work/d/" "${args[@]}" 2>"$log" </dev/null || fail "$size: directory"
        for f in "$work/x.mov" "$work"/d/frame_*.png; do
            ffmpeg -v error -nostdin -i "$f" -frames:v 1 -vf "format=rgb24,crop=1:ih:iw-1:0" -f rawvideo -pix_fmt rgb24 - |
                od -An -v -tu1 | tr -s ' ' '\n' | grep . >"$work/col.${f##*.}"
        done
        [ -s "$work/col.png" ] || fail "$size: no last column"
        worst=$(paste "$work/col.mov" "$work/col.png" | awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d } END { print m + 0 }')
        [ "$worst" -le 4 ] || fail "$size: the last column of the .mov is $worst levels off the PNG"
        rm -rf "$work/x.mov" "$work/d"
    done
    ;;
messages)
    # Each failure names its cause: why a place cannot be written, a part of
    # another rate before the gap its grid makes, a child's signal by name,
    # ffmpeg's last words that say something, plurals.
    range=(--start 17000 --end 18000 --fps 10 --jobs 1 --size 160x120)
    mkdir -p "$work/fake" "$work/locked"
    chmod 555 "$work/locked"
    as=()
    # Root writes anywhere: the run into a directory of no permission is made as nobody.
    [ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=nobody --regid=nogroup --clear-groups) && chmod 755 "$work"
    rows=("2|$work/none/x.mkv|does not exist" "2|$work/none/d/|does not exist" "2|$work/err/x.mkv|is not a directory")
    while IFS='|' read -r want out reason; do
        "$bin" --capture "$out" "${range[@]}" 2>"$log" </dev/null
        rc=$?
        [ $rc -eq "$want" ] || fail "--capture $out: exit status $rc"
        grep -q "$reason" "$log" || fail "--capture $out: reason '$reason' not given"
    done < <(printf '%s\n' "${rows[@]}")
    "${as[@]}" "$bin" --capture "$work/locked/x.mkv" "${range[@]}" 2>"$log" </dev/null
    grep -q "no permission to write in" "$log" || fail "a directory of no permission: no reason"
    if [ "$(id -u)" -eq 0 ] && mkdir "$work/ro" && mount -t tmpfs -o size=1m,ro tmpfs "$work/ro" 2>/dev/null; then
        at_exit 'umount "$work/ro"'
        "$bin" --capture "$work/ro/x.mkv" "${range[@]}" 2>"$log" </dev/null
        grep -q "is on a read-only file system" "$log" || fail "a read-only file system: no reason"
    fi
    # Directory parts 1 and 3 at 10 fps and part 2 at 20: its frame numbers
    # lie past part 3's, so a check of the gaps first would name one.
    for k in 1 3; do
        "$bin" --capture "$work/d$k/" "${range[@]}" --part "$k/3" 2>"$log" </dev/null || fail "part $k"
    done
    "$bin" --capture "$work/f2/" --start 17000 --end 18000 --fps 20 --jobs 1 --size 160x120 --part 2/3 2>"$log" \
        </dev/null || fail "20 fps part"
    "$bin" --join "$work/j/" "$work/d1" "$work/d3" "$work/f2" 2>"$log" </dev/null
    grep -q "f2 is at 20 fps" "$log" || fail "a part of another rate is not named as such"
    grep -q "in no part" "$log" && fail "a part of another rate is named as a gap"
    "$bin" --capture "$work/one.mkv" "${range[@]}" --part 1/1 2>"$log" </dev/null || fail "a part of one"
    "$bin" --join "$work/j.mkv" "$work/one.mkv" 2>"$log" </dev/null || fail "a join of one part"
    grep -q "joined 1 part," "$log" || fail "a join of one part: $(cat "$log")"
    while IFS='|' read -r script reason; do
        printf '#!/bin/sh\n%s\n' "$script" >"$work/fake/ffmpeg"
        chmod +x "$work/fake/ffmpeg"
        PATH="$work/fake:$PATH" "$bin" --capture "$work/x.mkv" "${range[@]}" 2>"$log" </dev/null
        rc=$?
        [ $rc -eq 1 ] || fail "ffmpeg '$script': exit status $rc"
        grep -q "$reason" "$log" || fail "ffmpeg '$script': reason '$reason' not given"
        no_process_left "ffmpeg '$script'"
    done <<'CASES'
kill -s KILL $$|killed by SIGKILL
echo "Invalid data found" >&2; echo "    Last message repeated 2 times" >&2; exit 1|Invalid data found$
CASES
    ;;
*) unknown_case ;;
esac
echo "ok: $case_name"
