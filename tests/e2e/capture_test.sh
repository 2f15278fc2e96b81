#!/usr/bin/env bash
# End-to-end checks of offline capture: capture_test.sh BINARY CASE
# shellcheck source=tests/e2e/lib.sh
. "${BASH_SOURCE%/*}/lib.sh"
bin=$1
case_name=$2
export SDL_AUDIODRIVER=dummy

# The hashes of the frames of one run from 0, the whole demo at 10 fps and
# 640x480 (md5sum's lines for frame_NNNNNN.png, frame k at k * 100 ms); a
# change that moves pixels records its new hashes here.
reference_hashes=${BASH_SOURCE%/*}/../data/frames_10fps.md5
# The reference hash of the frame at MS milliseconds (a multiple of 100).
reference() { awk -v n="$(printf 'frame_%06d.png' $(($1 / 100)))" '$2 == n { print $1 }' "$reference_hashes"; }
# Every frame_K.png of directory DIR, captured from START ms at 10 fps, has
# the reference hash of its time; flags the ones that do not as WHAT. (Only at
# 10 fps: the automaton's generations and the city's clear colour follow the
# frames before, so another rate has other frames there.)
frames_match_reference() {
    local dir=$1 start=$2 what=$3 frame k ms
    for frame in "$dir"/frame_*.png; do
        k=${frame##*frame_}
        ms=$((start + 10#${k%.png} * 100))
        [ "$(md5sum <"$frame" | cut -c1-32)" = "$(reference "$ms")" ] ||
            flag "the frame at $ms ms of $what is not the frame of a run from 0"
    done
}

# The pictures' times of a video, in seconds, sorted.
pts() { ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 "$1" | sort -g; }
# The frames of video B at the times of A's, within 1 ms, $frames of them
# (the caller's), and alike; WHAT names B in a failure.
same_times() {
    pts "$1" >"$work/a.t"
    pts "$2" >"$work/b.t"
    [ "$(wc -l <"$work/b.t")" -eq $frames ] || fail "$3 holds $(wc -l <"$work/b.t") of $frames frames"
    worst=$(paste "$work/a.t" "$work/b.t" | awk '{ d = ($2 - $1) * 1000; if (d < 0) d = -d; if (d > m) m = d } END { print m + 0 }')
    awk -v w="$worst" 'BEGIN { exit !(w <= 1.001) }' || fail "$3: a frame is $worst ms from its time in one capture"
    similar_videos "$2" "$1" $frames "$3"
}

case "$case_name" in
deterministic)
    # Two captures with the same options give identical frames and soundtrack.
    for run in a b; do
        "$bin" --capture "$work/$run/" --start 17000 --end 17300 2>"$work/err" || fail "capture $run"
    done
    [ "$(count_files "$work/a")" -eq 20 ] || fail "expected 19 frames and a WAV, got $(count_files "$work/a") files"
    same_files "$work/a" "$work/b" "frames differ between runs"
    ;;
parallel_equals_serial)
    # Pieces rendered side by side give the frames of one run, across the
    # automaton's generations and the piece boundaries.
    "$bin" --capture "$work/one/" --start 120000 --end 150000 --fps 10 --jobs 1 2>"$work/err" || fail "one process"
    "$bin" --capture "$work/three/" --start 120000 --end 150000 --fps 10 --jobs 3 2>"$work/err" || fail "three processes"
    grep -q "captured 301 of 301 frames" "$work/err" || fail "no summary of all frames"
    same_files "$work/one" "$work/three" "frames differ"
    "$bin" --capture "$work/x.mkv" --start 120000 --end 140000 --fps 10 --jobs 2 2>"$work/err" || fail "video"
    frames=$(video_frames "$work/x.mkv")
    [ "$frames" = "201" ] || fail "joined video has $frames frames"
    ls -a "$work" | grep -q "^\.nimbus-vale-" && fail "pieces left behind"
    # The soundtrack, encoded beside the pieces and copied in, is the one a
    # capture in one process encodes, packet for packet and at the same times
    # against the pictures.
    "$bin" --capture "$work/y.mkv" --start 120000 --end 140000 --fps 10 --jobs 1 2>"$work/err" || fail "one video"
    for f in x y; do
        ffmpeg -v error -nostdin -i "$work/$f.mkv" -map 0:a -c copy -f md5 - >"$work/$f.audio"
        ffprobe -v error -show_entries packet=stream_index,pts -of csv=p=0 "$work/$f.mkv" | sort -t, -k1,1 -k2,2n >"$work/$f.times"
    done
    cmp -s "$work/x.audio" "$work/y.audio" || fail "the soundtrack of the pieces differs from one process's"
    cmp -s "$work/x.times" "$work/y.times" || fail "sound or pictures at other times than in one process"
    ;;
split_equals_one_process)
    # Every frame of the whole demo, captured in twelve processes (each
    # piece starting with the quick seek, no replay of the frames before it),
    # equals the same frame of one process from 0, bit for bit.
    "$bin" --capture "$work/one/" --fps 1 --jobs 1 2>"$work/err" || fail "one process"
    "$bin" --capture "$work/split/" --fps 1 --jobs 12 2>"$work/err" || fail "twelve processes"
    grep -q "in 12 pieces, 12 processes side by side" "$work/err" || fail "not twelve pieces: $(head -n 1 "$work/err")"
    [ "$(count_files "$work/split")" -eq 302 ] || fail "expected 301 frames and a WAV, got $(count_files "$work/split") files"
    same_files "$work/one" "$work/split" "frames differ"
    ;;
frames_of_their_time)
    # Every way to a frame gives the reference frame, the frame of a run from
    # 0: screenshots, which start fresh, and stretches and parts with their
    # boundaries, at the moments where a fresh frame once differed from the
    # run from 0 (Mesa's immediate-mode buffer carried over between frames).
    # A jump of the live controls shows what a screenshot shows
    # (controls_jumps_equal_shots).
    [ "$(wc -l <"$reference_hashes")" -eq 3001 ] || fail "the reference holds $(wc -l <"$reference_hashes") frames"
    for ms in $(seq 76000 500 80000) $(seq 170000 500 172000) $(seq 211000 500 216000) $(seq 240000 500 246000); do
        "$bin" --capture "$work/shot.png" --fps 10 --start "$ms" 2>"$work/err" </dev/null || fail "screenshot at $ms ms"
        [ "$(md5sum <"$work/shot.png" | cut -c1-32)" = "$(reference "$ms")" ] ||
            flag "the screenshot at $ms ms is not the frame of a run from 0"
    done
    # Stretches side by side, and one part of two, over each range.
    for range in 76000:80000:2 170000:172000:2 211000:216000:3 240000:246000:2; do
        IFS=: read -r from to jobs <<<"$range"
        rm -rf "$work/s" "$work/p"
        "$bin" --capture "$work/s/" --fps 10 --start "$from" --end "$to" --jobs "$jobs" 2>"$work/err" </dev/null ||
            fail "stretches over $from-$to ms"
        "$bin" --capture "$work/p/" --fps 10 --start "$from" --end "$to" --part 2/2 2>"$work/err" </dev/null ||
            fail "the second part over $from-$to ms"
        frames_match_reference "$work/s" "$from" "$jobs stretches over $from-$to ms"
        frames_match_reference "$work/p" "$from" "the second part over $from-$to ms"
    done
    [ "$failures" -eq 0 ] || fail "frames differ from the reference"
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
    # Nothing alarming when all is well: only the program's own lines, and
    # none of the audio library's announcements.
    grep -v '^nimbus-vale: ' "$work/err" | grep -q . && fail "foreign lines on stderr"
    grep -qi 'critical\|error\|warning' "$work/err" && fail "an alarming line on stderr"
    # The soundtrack at 48 kHz, in the video and in a directory's WAV.
    rate=$(ffprobe -v error -select_streams a -show_entries stream=sample_rate -of csv=p=0 "$work/x.mkv")
    [ "$rate" = 48000 ] || fail "audio at $rate Hz"
    "$bin" --capture "$work/d/" --start 17000 --end 17100 2>"$work/err" || fail "capture to a directory"
    rate=$(ffprobe -v error -show_entries stream=sample_rate -of csv=p=0 "$work/d/soundtrack.wav")
    [ "$rate" = 48000 ] || fail "soundtrack.wav at $rate Hz"
    ;;
parts_join)
    # Parts rendered by GNU parallel, then joined, give one capture of the
    # same range: frames, soundtrack and chapters.
    command -v parallel >/dev/null || skip "GNU parallel is not installed"
    range=(--start 120000 --end 150000 --fps 10)
    # Given out of order, and each part split into its own stretches.
    parallel -j 3 "'$bin' --capture '$work/p{}.mkv' ${range[*]} --part {}/3 --jobs 2 2>'$work/err{}'" ::: 3 1 2 ||
        fail "parallel parts"
    "$bin" --join "$work/all.mkv" "$work/p2.mkv" "$work/p3.mkv" "$work/p1.mkv" 2>"$work/err" || fail "join"
    grep -q "joined 3 parts, frames 1200 to 1500" "$work/err" || fail "no summary of the join"
    "$bin" --capture "$work/one.mkv" "${range[@]}" --jobs 1 2>"$work/err" || fail "one capture"
    for f in all one; do
        ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames -of csv=p=0 "$work/$f.mkv" >"$work/$f.streams"
        ffmpeg -nostdin -v error -i "$work/$f.mkv" -map 0:a -c copy -f md5 - >"$work/$f.audio"
        ffprobe -v error -show_chapters -of csv=p=0 "$work/$f.mkv" >"$work/$f.chapters"
    done
    grep -qx "video,301" "$work/all.streams" || fail "joined video: $(cat "$work/all.streams")"
    for what in streams audio chapters; do
        cmp -s "$work/all.$what" "$work/one.$what" || fail "joined $what differ from one capture's"
    done
    # The pictures, frame by frame: encoded in other pieces, so equal up to the
    # encoder's loss, and far from it if one frame were out of place.
    similar_videos "$work/all.mkv" "$work/one.mkv" 301 "joined"
    # Parts that leave a gap, or that are no parts, are refused before anything is written.
    "$bin" --join "$work/gap.mkv" "$work/p1.mkv" "$work/p3.mkv" 2>"$work/err" && fail "joined across a gap"
    grep -q "are in no part" "$work/err" || fail "gap not named"
    "$bin" --join "$work/x.mkv" "$work/one.mkv" 2>"$work/err" && fail "joined a plain capture"
    [ -e "$work/gap.mkv" ] || [ -e "$work/x.mkv" ] && fail "a refused join wrote its output"
    # Directory parts join into exactly the frames and soundtrack of one capture.
    range=(--start 120000 --end 150000 --fps 5)
    parallel -j 3 "'$bin' --capture '$work/d{}/' ${range[*]} --part {}/3 2>'$work/err{}'" ::: 1 2 3 || fail "directory parts"
    "$bin" --join "$work/dall/" "$work/d3" "$work/d1" "$work/d2" 2>"$work/err" || fail "directory join"
    "$bin" --capture "$work/done/" "${range[@]}" --jobs 1 2>"$work/err" || fail "one directory capture"
    [ "$(count_files "$work/done")" -eq 152 ] || fail "one capture holds $(count_files "$work/done") files"
    same_files "$work/done" "$work/dall" "joined directory differs from one capture"
    [ "$(count_files "$work/dall")" -eq 152 ] || fail "joined directory holds $(count_files "$work/dall") files"
    ;;
every_video_format)
    # Each video row of the formats table, as the row says: a capture in one
    # process with the sound it has or none, in processes side by side where
    # its pieces join, and in parts joined where it makes parts; all hold the
    # same frames at the same times (to the 1 ms a container rounds to). The
    # rows are read from the program itself, so a new row is tested without
    # naming it here.
    suffixes=$(video_formats "$bin")
    [ -n "$suffixes" ] || fail "no video formats in the table"
    range=(--start 17000 --end 19000 --fps 10) frames=21
    for ext in $suffixes; do
        rates=$(format_column "$bin" "$ext" 4)
        [ "$rates" = any ] || [[ ",$rates," == *,10,* ]] || fail "$ext: does not keep 10 fps ($rates): pick another rate"
        "$bin" --capture "$work/one$ext" "${range[@]}" --jobs 1 2>"$log" || fail "$ext: one capture"
        want="video "
        [ "$(format_column "$bin" "$ext" 3)" = sound ] && want="audio video "
        probe=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/one$ext" | grep -v data | sort | tr '\n' ' ')
        [ "$probe" = "$want" ] || fail "$ext: streams: $probe, where the row says '$want'"
        [ "$(video_frames "$work/one$ext")" = $frames ] || fail "$ext: $(video_frames "$work/one$ext") frames"
        if [ "$(format_column "$bin" "$ext" 5)" != one ]; then
            "$bin" --capture "$work/side$ext" "${range[@]}" --jobs 2 2>"$log" || fail "$ext: two processes"
            grep -q "in 2 pieces, 2 processes side by side" "$log" || fail "$ext: not in pieces: $(head -n 1 "$log")"
            same_times "$work/one$ext" "$work/side$ext" "$ext in two processes"
        fi
        if [ "$(format_column "$bin" "$ext" 6)" = parts ]; then
            for k in 1 2; do
                "$bin" --capture "$work/p$k$ext" "${range[@]}" --part "$k/2" --jobs 1 2>"$log" || fail "$ext: part $k"
            done
            "$bin" --join "$work/all$ext" "$work/p1$ext" "$work/p2$ext" 2>"$log" || fail "$ext: join"
            probe=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/all$ext" | grep -v data | sort | tr '\n' ' ')
            [ "$probe" = "$want" ] || fail "$ext: joined streams: $probe"
            same_times "$work/one$ext" "$work/all$ext" "$ext joined"
        else
            # No part of it is made, and no join takes it: one line, status 2, nothing written.
            "$bin" --capture "$work/p$ext" "${range[@]}" --part 1/2 2>"$log"
            rc=$?
            [ $rc -eq 2 ] && [ "$(wc -l <"$log")" -eq 1 ] && grep -q "$ext is not made in parts" "$log" ||
                fail "$ext: --part not refused (status $rc)"
            "$bin" --join "$work/all$ext" "$work/one$ext" 2>"$log"
            rc=$?
            [ $rc -eq 2 ] && [ "$(wc -l <"$log")" -eq 1 ] && grep -q "$ext is never made in parts" "$log" ||
                fail "$ext: --join not refused (status $rc)"
            ls -a "$work" | grep -q "^p$ext\|^all$ext\|^\.p$ext\|^\.all$ext" && fail "$ext: a refused part or join wrote"
        fi
        rm -f "$work"/*"$ext"
    done
    ;;
join_60fps)
    # Each row that makes parts: at the rate and count where timestamps once
    # drifted or frames were lost, a join of four parts holds one capture's
    # frames at its times (to the 1 ms a container rounds to).
    suffixes=$(video_formats "$bin" 6 parts)
    [ -n "$suffixes" ] || fail "no video formats make parts"
    range=(--start 17000 --end 18500 --fps 60) frames=91 parts=4
    for ext in $suffixes; do
        "$bin" --capture "$work/one$ext" "${range[@]}" --jobs 1 2>"$log" || fail "$ext: one capture"
        list=()
        for k in $(seq $parts); do
            "$bin" --capture "$work/p$k$ext" "${range[@]}" --part "$k/$parts" --jobs 1 2>"$log" || fail "$ext: part $k"
            list+=("$work/p$k$ext")
        done
        "$bin" --join "$work/all$ext" "${list[@]}" 2>"$log" || fail "$ext: join"
        probe=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/all$ext" | grep -v data | sort | tr '\n' ' ')
        [ "$probe" = "audio video " ] || fail "$ext: joined streams: $probe"
        same_times "$work/one$ext" "$work/all$ext" "$ext joined"
        rm -f "$work"/*"$ext"
    done
    ;;
join_sound_length)
    # A join's sound lasts as long as one capture's, to the sample, in every
    # video format with sound and parts, and at the common rates; and as long
    # as the pictures: at least their soundtrack, at most two of the codec's
    # frames of priming and padding more (AAC's 1024 samples; Opus and PCM
    # come out exact). 119 fps is where ffmpeg's constant-rate mp4 once
    # duplicated a frame.
    suffixes=$(for ext in $(video_formats "$bin" 6 parts); do
        [ "$(format_column "$bin" "$ext" 3)" = sound ] && echo "$ext"
    done)
    [ -n "$suffixes" ] || fail "no video formats with sound make parts"
    samples() { ffmpeg -v error -nostdin -i "$1" -map 0:a -f s16le -ac 2 -ar 48000 - | wc -c | awk '{ print $1 / 4 }'; }
    for fps in 24 25 30 50 60 119; do
        range=(--start 17000 --end 18000 --fps "$fps" --jobs 1 --size 64x48)
        # The soundtrack of frames ceil(17 fps) ... floor(18 fps), from the first to the end of the last.
        want=$(awk -v f="$fps" 'function t(k) { return int(k * 1000 / f + 0.5) }
            BEGIN { a = int((17000 * f + 999) / 1000); b = int(18000 * f / 1000); print (t(b + 1) - t(a)) * 48 }')
        for ext in $suffixes; do
            what="$fps fps $ext"
            "$bin" --capture "$work/one$ext" "${range[@]}" 2>"$log" </dev/null || fail "$what: one capture"
            for k in 1 2 3; do
                "$bin" --capture "$work/p$k$ext" "${range[@]}" --part "$k/3" 2>"$log" </dev/null || fail "$what: part $k"
            done
            "$bin" --join "$work/all$ext" "$work"/p[123]"$ext" 2>"$log" </dev/null || fail "$what: join"
            one=$(samples "$work/one$ext")
            all=$(samples "$work/all$ext")
            [ "$all" = "$one" ] || fail "$what: the join's sound holds $all samples, one capture's $one"
            [ "$one" -ge "$want" ] && [ "$one" -le $((want + 2048)) ] ||
                fail "$what: $one samples of sound for $want samples of pictures"
            rm -f "$work"/*"$ext"
        done
    done
    ;;
gif)
    # A .gif at the rate its whole-hundredth delays keep (60 fps asked: 50,
    # said in one line), looping, without sound, in one process and in
    # processes side by side (each frame's palette of its own, so the pieces
    # encoded again as one give the same pictures), close to the PNG frames
    # of the same times (in the flower meadow, whose colours are many and move:
    # 44 dB at the worst frame; a frame out of place is below 15).
    range=(--start 225000 --end 227000)
    "$bin" --capture "$work/one.gif" "${range[@]}" --jobs 1 2>"$log" || fail "one process"
    grep -c "capturing at 50 fps, not 60: a .gif times each frame in whole hundredths" "$log" | grep -qx 1 ||
        fail "the rate's change not said in one line"
    "$bin" --capture "$work/side.gif" "${range[@]}" --jobs 3 2>"$log" || fail "three processes"
    grep -q "in 3 pieces, 3 processes side by side" "$log" || fail "not in pieces: $(head -n 2 "$log")"
    grep -c "capturing at 50 fps" "$log" | grep -qx 1 || fail "the pieces said the rate again"
    "$bin" --capture "$work/d/" "${range[@]}" --fps 50 --jobs 1 2>"$log" || fail "the PNG frames"
    for f in one side; do
        probe=$(ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,r_frame_rate,avg_frame_rate,nb_read_frames \
            -of csv=p=0 "$work/$f.gif")
        [ "$probe" = "gif,video,50/1,50/1,101" ] || fail "$f.gif: $probe, not 101 frames of gif at 50 fps"
        # Loops for ever: the NETSCAPE2.0 block with a count of 0.
        od -An -tx1 -v "$work/$f.gif" | tr -d ' \n' | grep -q "4e45545343415045322e300301000000" ||
            fail "$f.gif does not loop for ever"
        ffmpeg -nostdin -v error -i "$work/$f.gif" -f framemd5 - | grep -v '^#' | cut -d, -f6 >"$work/$f.md5"
    done
    cmp -s "$work/one.md5" "$work/side.md5" || fail "the pieces' gif shows other pictures than one process's"
    # Each frame against the PNG frame of its time: 256 colours of its own, dithered.
    ffmpeg -nostdin -v error -i "$work/one.gif" -framerate 50 -i "$work/d/frame_%06d.png" \
        -lavfi "[0:v]format=rgb24,settb=1/1000,setpts=N[a];[1:v]format=rgb24,settb=1/1000,setpts=N[b];[a][b]psnr=stats_file=$work/psnr" -f null - ||
        fail "no comparison with the PNG frames"
    [ "$(wc -l <"$work/psnr")" -eq 101 ] || fail "compared $(wc -l <"$work/psnr") frames with the PNG frames"
    worst=$(worst_psnr "$work/psnr")
    awk -v w="$worst" 'BEGIN { exit !(w == "" || w > 30) }' || fail "a frame is far from its PNG frame (PSNR $worst dB)"
    # A rate the delays keep is kept, and not said.
    "$bin" --capture "$work/ten.gif" --start 17000 --end 18000 --fps 10 --jobs 1 2>"$log" || fail "10 fps"
    grep -q "capturing at" "$log" && fail "a kept rate was said to change"
    probe=$(ffprobe -v error -count_frames -show_entries stream=r_frame_rate,nb_read_frames -of csv=p=0 "$work/ten.gif")
    [ "$probe" = "10/1,11" ] || fail "ten.gif: $probe"
    # Stopped in pieces, it keeps a playable .gif of the frames the summary names.
    "$bin" --capture "$work/stop.gif" --start 100000 --end 200000 --jobs 3 2>"$log" &
    pid=$!
    for i in $(seq 600); do
        find "$work" -maxdepth 2 -path "$work/.stop.gif.nimbus-vale-*" -type f -name 'piece*' -size +0 | grep -q . && break
        sleep 0.1
    done
    sleep 2
    kill -INT $pid
    wait $pid
    rc=$?
    [ $rc -eq 130 ] || fail "stopped in pieces: exit status $rc"
    frames=$(video_frames "$work/stop.gif")
    [ "${frames:-0}" -gt 0 ] && grep -q "stopped after $frames of " "$log" ||
        fail "the stopped .gif holds ${frames:-no} frames, not as the summary says"
    # A .gif has no sound, so none is asked of it.
    "$bin" --capture "$work/silent.gif" --no-music 2>"$log"
    rc=$?
    [ $rc -eq 2 ] && grep -q "a .gif has no sound" "$log" || fail "--no-music on a .gif: status $rc"
    ;;
progress_summary)
    # Not on a terminal: one summary line, no progress bar.
    "$bin" --capture "$work/d/" --start 17000 --end 17100 2>"$work/err" || fail "capture"
    grep -c "captured 7 of 7 frames" "$work/err" | grep -qx 1 || fail "no summary line"
    grep -q $'\r' "$work/err" && fail "progress bar written to a file"
    ;;
interrupted)
    # Ctrl-C (or a SIGTERM) stops a capture cleanly and leaves a playable file
    # that holds the frames the summary names.
    for sig in INT TERM; do
        rm -f "$work/x.mkv"
        "$bin" --capture "$work/x.mkv" --start 17000 --end 200000 --jobs 1 2>"$work/err" &
        pid=$!
        # Once ffmpeg has written to the file beside x.mkv, or (with stretches)
        # to a stretch's file in the directory beside it, and a little more.
        for i in $(seq 600); do
            find "$work" -maxdepth 2 -path "$work/.x.mkv.nimbus-vale-*" -type f ! -name '*lock' -size +0 | grep -q . && break
            sleep 0.1
        done
        sleep 3
        kill -s $sig $pid
        wait $pid
        rc=$?
        [ $rc -eq 130 ] || fail "SIG$sig: exit status $rc"
        grep -q "stopped after" "$work/err" || fail "SIG$sig: no summary"
        frames=$(video_frames "$work/x.mkv")
        [ "${frames:-0}" -gt 0 ] || fail "SIG$sig: no readable frame in the file"
        grep -q "stopped after $frames of " "$work/err" || fail "SIG$sig: the file holds $frames frames, not as the summary says"
    done
    ;;
bad_options)
    # Each gets one line on stderr and status 2, before anything opens: bad
    # values, outputs a capture could never move its result into, and options
    # a join cannot honour, given before a join of two good parts.
    mkdir -p "$work/here" "$work/parts"
    cd "$work/here" || fail "cd"
    : >plain
    for k in 1 2; do
        "$bin" --capture "$work/parts/p$k.mkv" --start 17000 --end 17300 --fps 10 --part $k/2 --jobs 1 2>"$work/err" ||
            fail "part $k"
    done
    "$bin" --join "$work/parts/whole.mkv" "$work/parts/p1.mkv" "$work/parts/p2.mkv" 2>"$work/err" || fail "the parts' join"
    # Used by the cases below, through eval.
    # shellcheck disable=SC2034
    join=("$work/parts/j.mkv" "$work/parts/p1.mkv" "$work/parts/p2.mkv")
    # shellcheck disable=SC2034  # fits, but the name a capture writes beside it does not
    long=$(printf 'a%.0s' $(seq 240))
    # A mount point of our own, where we may mount one.
    if [ "$(id -u)" -eq 0 ] && mkdir mnt && mount -t tmpfs -o size=1m tmpfs mnt 2>/dev/null; then
        at_exit 'umount "$work/here/mnt"'
    fi
    while IFS= read -r args; do
        if [ "${args#*mnt}" != "$args" ] && ! mountpoint -q mnt; then
            echo "skipped, no tmpfs could be mounted: $args"
            continue
        fi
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
--capture .
--capture ./
--capture ..
--capture /
--capture plain/
--capture mnt
--capture mnt/
--capture "$long.mkv"
--capture "$long/"
--capture $'two\nlines.mkv' --end 1000 --jobs 2
--fps 30 --join "${join[@]}"
--size 320x240 --join "${join[@]}"
--jobs 4 --join "${join[@]}"
--msaa 4 --join "${join[@]}"
--no-smooth --join "${join[@]}"
--window --join "${join[@]}"
--fixed-step 20 --join "${join[@]}"
--start 0 --join "${join[@]}"
CASES
    # Nothing was written for any of them.
    if [ -d mnt ]; then only_these_in "$work/here" plain mnt; else only_these_in "$work/here" plain; fi
    only_these_in "$work/parts" p1.mkv p2.mkv whole.mkv
    # A size whose frames the memory cannot hold even in one process (some
    # 80 GB with its encoder) is refused before anything is claimed or drawn.
    if [ "$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)" -lt $((64 * 1024 * 1024)) ]; then
        timeout 20 "$bin" --capture "$work/big.mkv" --size 16384x16384 --msaa 16 >"$work/out" 2>"$work/err"
        rc=$?
        [ $rc -eq 2 ] || fail "16384x16384: status $rc"
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "16384x16384: not one line"
        grep -q "^nimbus-vale: a 16384x16384 capture needs about .* GB of memory" "$work/err" || fail "16384x16384: no reason"
        ls -a "$work" | grep -q "big" && fail "16384x16384: something was written"
    fi
    "$bin" --help >"$work/out" || fail "--help"
    grep -q -- "--capture" "$work/out" || fail "--help lacks --capture"
    "$bin" --version | grep -q "^nimbus-vale [0-9]" || fail "--version"
    ;;
speed)
    # Slow and fast motion: frames at demo times k * 1000 * X / fps, so
    # --speed 0.5 at 10 fps shows the frames of 20 fps, twice as many as the
    # same 7.5 s at speed 1, in pieces as in one process; --speed 2 at 10 fps
    # those of 5 fps. The soundtrack lasts as long as the frames, the chapters
    # are in the output's time. (60 to 67.5 s: no scene whose frames follow
    # the frames before it, so another rate draws the same pictures.)
    range=(--start 60000 --end 67500)
    "$bin" --capture "$work/slow/" "${range[@]}" --fps 10 --speed 0.5 --jobs 2 2>"$work/err" || fail "half speed"
    grep -q "captured 151 of 151 frames" "$work/err" || fail "half speed: not 151 frames"
    "$bin" --capture "$work/twenty/" "${range[@]}" --fps 20 2>"$work/err" || fail "20 fps"
    rm "$work/twenty/soundtrack.wav"
    mv "$work/slow/soundtrack.wav" "$work/slow.wav"
    same_files "$work/twenty" "$work/slow" "half speed at 10 fps against 20 fps"
    samples=$(ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 "$work/slow.wav")
    [ "$samples" = 724800 ] || fail "half speed: the soundtrack holds $samples sample frames, not 15.1 s of them"
    "$bin" --capture "$work/slow.mkv" "${range[@]}" --fps 10 --speed 0.5 2>"$work/err" || fail "half-speed video"
    "$bin" --capture "$work/fast.mkv" "${range[@]}" --fps 10 --speed 2 --jobs 2 2>"$work/err" || fail "double speed"
    "$bin" --capture "$work/five.mkv" "${range[@]}" --fps 5 2>"$work/err" || fail "5 fps"
    similar_videos "$work/fast.mkv" "$work/five.mkv" 38 "double speed at 10 fps against 5 fps"
    for v in slow fast; do
        ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags=title -of csv=p=0 "$work/$v.mkv" \
            >"$work/$v.chapters"
        audio=$(ffprobe -v error -select_streams a -show_entries stream=duration -of csv=p=0 "$work/$v.mkv")
        video=$(ffprobe -v error -select_streams v -show_entries stream=duration -of csv=p=0 "$work/$v.mkv")
        awk -v a="$audio" -v v="$video" 'BEGIN { exit !(a - v < 0.05 && v - a < 0.05) }' ||
            flag "$v: the sound lasts $audio s and the pictures $video s"
    done
    [ "$(video_frames "$work/slow.mkv")" = 151 ] || flag "half-speed video: not 151 frames"
    # Atoms until 63 s, then chains: 3 s of the demo in, at 6 s of the
    # half-speed video and 1.5 s of the double-speed one.
    printf '%s\n' 0.000000,6.000000,atoms 6.000000,15.100000,chains | cmp -s - "$work/slow.chapters" ||
        flag "half-speed chapters: $(cat "$work/slow.chapters")"
    printf '%s\n' 0.000000,1.500000,atoms 1.500000,3.800000,chains | cmp -s - "$work/fast.chapters" ||
        flag "double-speed chapters: $(cat "$work/fast.chapters")"
    # Its parts join into that capture: frames, soundtrack and chapters; a
    # part at another speed joins with none of them.
    for k in 1 2; do
        "$bin" --capture "$work/p$k.mkv" "${range[@]}" --fps 10 --speed 0.5 --part $k/2 2>"$work/err" || fail "part $k"
    done
    "$bin" --join "$work/joined.mkv" "$work/p2.mkv" "$work/p1.mkv" 2>"$work/err" || fail "join"
    for f in joined slow; do
        ffmpeg -nostdin -v error -i "$work/$f.mkv" -map 0:a -c copy -f md5 - >"$work/$f.audio"
    done
    ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags=title -of csv=p=0 "$work/joined.mkv" |
        cmp -s - "$work/slow.chapters" || flag "the joined chapters differ from one capture's"
    cmp -s "$work/joined.audio" "$work/slow.audio" || flag "the joined soundtrack differs from one capture's"
    similar_videos "$work/joined.mkv" "$work/slow.mkv" 151 "joined half-speed parts"
    "$bin" --capture "$work/q.mkv" "${range[@]}" --fps 10 --part 2/2 2>"$work/err" || fail "part at speed 1"
    "$bin" --join "$work/mixed.mkv" "$work/p1.mkv" "$work/q.mkv" 2>"$work/err" && flag "joined parts of two speeds"
    grep -q "at --speed 1, .* at 0.5" "$work/err" || flag "the other speed is not named: $(cat "$work/err")"
    [ "$failures" = 0 ] || exit 1
    ;;
*) unknown_case ;;
esac
echo "ok: $case_name"
