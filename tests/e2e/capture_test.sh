#!/usr/bin/env bash
# End-to-end checks of offline capture: capture_test.sh BINARY CASE
set -u
bin=$1
case_name=$2
export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; [ -f "$work/err" ] && { echo "--- stderr:"; cat "$work/err"; }; exit 1; }

case "$case_name" in
deterministic)
    # Two captures with the same options give identical frames and soundtrack.
    for run in a b; do
        "$bin" --capture "$work/$run/" --start 17000 --end 17300 2>"$work/err" || fail "capture $run"
    done
    [ "$(ls "$work/a" | wc -l)" -eq 20 ] || fail "expected 19 frames and a WAV, got $(ls "$work/a" | wc -l) files"
    (cd "$work/a" && md5sum *) >"$work/a.md5"
    (cd "$work/b" && md5sum -c --quiet "$work/a.md5") || fail "frames differ between runs"
    ;;
parallel_equals_serial)
    # Stretches rendered side by side give the frames of one run, across the
    # automaton's generations and the stretch boundaries.
    "$bin" --capture "$work/one/" --start 120000 --end 150000 --fps 10 --jobs 1 2>"$work/err" || fail "one process"
    "$bin" --capture "$work/three/" --start 120000 --end 150000 --fps 10 --jobs 3 2>"$work/err" || fail "three processes"
    grep -q "captured 301 of 301 frames" "$work/err" || fail "no summary of all frames"
    (cd "$work/one" && md5sum *) >"$work/one.md5"
    (cd "$work/three" && md5sum -c --quiet "$work/one.md5") || fail "frames differ"
    "$bin" --capture "$work/x.mkv" --start 120000 --end 140000 --fps 10 --jobs 2 2>"$work/err" || fail "video"
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$work/x.mkv")
    [ "$frames" = "201" ] || fail "joined video has $frames frames"
    ls -a "$work" | grep -q "^\.nimbus-vale-" && fail "stretches left behind"
    ;;
split_equals_one_process)
    # Every frame of the whole demo, captured in many short stretches (each in
    # a process that replays the history before it), equals the same frame
    # of one process from 0, bit for bit.
    "$bin" --capture "$work/one/" --fps 1 --jobs 1 2>"$work/err" || fail "one process"
    "$bin" --capture "$work/split/" --fps 1 --jobs 16 2>"$work/err" || fail "sixteen processes"
    [ "$(ls "$work/split" | wc -l)" -eq 302 ] || fail "expected 301 frames and a WAV, got $(ls "$work/split" | wc -l) files"
    (cd "$work/one" && md5sum *) >"$work/one.md5"
    (cd "$work/split" && md5sum -c --quiet "$work/one.md5") || fail "frames differ"
    ;;
shot_equals_frame)
    # A screenshot equals the frame at the same time of a capture from 0 at the same rate.
    "$bin" --capture "$work/full/" --fps 2 --end 124000 2>"$work/err" || fail "full capture"
    last=$(ls "$work/full" | grep frame_ | sort | tail -n 1)
    [ "$last" = "frame_000248.png" ] || fail "last frame is $last"
    "$bin" --capture "$work/shot.png" --fps 2 --start 124000 2>"$work/err" || fail "shot"
    cmp -s "$work/shot.png" "$work/full/$last" || fail "shot differs from the captured frame"
    ;;
video_streams)
    # A short capture to .mkv has one video and one audio stream of the expected length.
    "$bin" --capture "$work/x.mkv" --start 17000 --end 18000 2>"$work/err" || fail "capture"
    probe=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/x.mkv" | sort | tr '\n' ' ')
    [ "$probe" = "audio video " ] || fail "streams: $probe"
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/x.mkv")
    awk -v d="$duration" 'BEGIN { exit !(d > 0.95 && d < 1.15) }' || fail "duration $duration"
    # The soundtrack at 48 kHz, in the video and in a directory's WAV.
    rate=$(ffprobe -v error -select_streams a -show_entries stream=sample_rate -of csv=p=0 "$work/x.mkv")
    [ "$rate" = 48000 ] || fail "audio at $rate Hz"
    "$bin" --capture "$work/d/" --start 17000 --end 17100 2>"$work/err" || fail "capture to a directory"
    rate=$(ffprobe -v error -show_entries stream=sample_rate -of csv=p=0 "$work/d/soundtrack.wav")
    [ "$rate" = 48000 ] || fail "soundtrack.wav at $rate Hz"
    ;;
progress_summary)
    # Not on a terminal: one summary line, no progress bar.
    "$bin" --capture "$work/d/" --start 17000 --end 17100 2>"$work/err" || fail "capture"
    grep -c "captured 7 of 7 frames" "$work/err" | grep -qx 1 || fail "no summary line"
    grep -q $'\r' "$work/err" && fail "progress bar written to a file"
    ;;
interrupted)
    # Ctrl-C (or a SIGTERM) stops a capture cleanly and leaves a playable file.
    for sig in INT TERM; do
        rm -f "$work/x.mkv"
        "$bin" --capture "$work/x.mkv" --start 17000 --end 200000 2>"$work/err" &
        pid=$!
        sleep 4
        kill -s $sig $pid
        wait $pid
        rc=$?
        [ $rc -eq 130 ] || fail "SIG$sig: exit status $rc"
        grep -q "stopped after" "$work/err" || fail "SIG$sig: no summary"
        frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$work/x.mkv")
        [ "${frames:-0}" -gt 0 ] || fail "SIG$sig: no readable frame in the file"
    done
    ;;
bad_options)
    # Each gets one line on stderr and status 2, before anything opens.
    while IFS= read -r args; do
        eval "set -- $args"
        SDL_VIDEODRIVER=dummy timeout 20 "$bin" "$@" >"$work/out" 2>"$work/err"
        rc=$?
        [ $rc -eq 2 ] || fail "'$args': status $rc"
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args': not one line"
        grep -q "^nimbus-vale: " "$work/err" || fail "'$args': no message"
    done <<'CASES'
--capture x.mkv --bogus
--start -1
--start soon
--capture x.mkv --start 2000 --end 1000
--capture x.mkv --fps 0
--capture /etc/passwd/x.mkv
--capture out.avi
CASES
    "$bin" --help >"$work/out" || fail "--help"
    grep -q -- "--capture" "$work/out" || fail "--help lacks --capture"
    "$bin" --version | grep -q "^nimbus-vale [0-9]" || fail "--version"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "ok: $case_name"
