# shellcheck shell=bash
# What every end-to-end script needs, sourced first: `. "${BASH_SOURCE%/*}/lib.sh"`.
# A scratch folder ($work, removed on exit), fail and skip, the comparisons of
# frames and videos, and the waits and checks the capture cases share.
set -u
# Nothing run from here reads the terminal (xmp, for one, would wait on it).
exec </dev/null

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

work=$(mktemp -d)
# Commands run on exit before the scratch folder goes (e.g. unmounting a disk in it).
e2e_on_exit=()
at_exit() { e2e_on_exit+=("$1"); }
e2e_exit() {
    local hook
    for hook in "${e2e_on_exit[@]}"; do eval "$hook"; done
    rm -rf "$work"
}
trap e2e_exit EXIT

# The file a failure shows: the output of the program's last run.
log=$work/err

# Ends the case with a reason and the last output.
fail() {
    echo "FAIL: $*"
    if [ -f "$log" ]; then
        echo "--- output:"
        cat "$log"
    fi
    exit 1
}

# Notes a failure and goes on, for checks that name every difference; see $failures.
# shellcheck disable=SC2034  # read by the scripts that source this
failures=0
flag() {
    echo "FAIL: $*"
    failures=1
}

# Ends the case as skipped (ctest's SKIP_RETURN_CODE).
skip() {
    echo "SKIP: $*"
    exit 77
}

unknown_case() {
    echo "unknown case ${case_name:-}"
    exit 2
}

# The video rows of the formats table that the built program BINARY was made
# with (formats.tsv beside it, written by the build), one suffix a line; with
# COLUMN VALUE, only the rows whose column has that value (formats.tsv's
# columns: see runtime/list_formats.cpp).
video_formats() {
    local table=${1%/*}/formats.tsv
    [ -f "$table" ] || fail "no $table: build the project first"
    awk -F'\t' -v col="${2:-0}" -v want="${3:-}" '$2 == "video" && (col == 0 || $col == want) { print $1 }' "$table"
}
# Column COLUMN of the row of SUFFIX.
format_column() {
    awk -F'\t' -v s="$2" -v col="$3" '$1 == s { print $col }' "${1%/*}/formats.tsv"
}

# How many entries a directory holds (hidden ones left out).
count_files() { ls "$1" | wc -l; }

# Directory B holds exactly the files of A, byte for byte (frames and the soundtrack);
# fails with WHAT and the names that differ.
same_files() {
    local a=$1 b=$2 what=$3 diff
    [ "$(ls "$a")" = "$(ls "$b")" ] || fail "$what: other files in $b than in $a"
    (cd "$a" && md5sum -- *) >"$work/.same_files.md5"
    diff=$(cd "$b" && md5sum -c --quiet "$work/.same_files.md5" 2>&1) || fail "$what: $(head -n 3 <<<"$diff")"
}

# Two pictures decode to the same pixels, whatever their files' bytes (two
# pictures that do not decode are not the same).
same_picture() {
    ffmpeg -nostdin -v error -y -i "$1" -f rawvideo -pix_fmt rgb24 "$work/.same_picture.a" &&
        ffmpeg -nostdin -v error -y -i "$2" -f rawvideo -pix_fmt rgb24 "$work/.same_picture.b" &&
        [ -s "$work/.same_picture.a" ] && cmp -s "$work/.same_picture.a" "$work/.same_picture.b"
}

# Video frames in a file: packets (cheap), or frames decoded (the file plays).
video_packets() {
    ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 "$1" 2>/dev/null
}
video_frames() {
    ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$1" 2>/dev/null
}

# Only the names given are in a directory: no working files or stretches.
only_these_in() {
    local dir=$1
    shift
    local have want
    have=$(ls -A "$dir" | sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$have" = "$want" ] || fail "in $dir: '$have', expected '$want'"
}

# No process of this test's captures is left (their command lines name $work).
no_process_left() {
    local i rc
    for i in $(seq 50); do
        pgrep -f -- "$work/" >/dev/null
        rc=$?
        [ $rc -eq 1 ] && return 0
        [ $rc -eq 0 ] || fail "$1: pgrep could not look (status $rc; package procps)"
        sleep 0.1
    done
    fail "$1: processes left: $(pgrep -a -f -- "$work/")"
}

# Waits up to SECONDS for a command to succeed; false if it never did.
wait_until() {
    local seconds=$1 _
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# True once process PID catches signal SIG (a name such as HUP): its handler is
# in place, so the signal tests the program and not the moment before main().
catches() {
    local mask
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> ($(kill -l "$2") - 1)) & 1 ))
}

# The lowest psnr_avg of an ffmpeg psnr stats file (its place in a line
# follows the pixel format's components); empty when every frame is exact.
worst_psnr() {
    awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^psnr_avg:/) { split($i, v, ":")
               if (v[2] != "inf" && (m == "" || v[2] + 0 < m + 0)) m = v[2] } } END { print m }' "$1"
}

# Videos A and B hold the same N pictures, frame by frame, up to the encoder's
# loss (every frame above 30 dB PSNR; a frame out of place is far below);
# fails with WHAT. Frame k of each is compared, whatever the time bases.
similar_videos() {
    local a=$1 b=$2 n=$3 what=$4 stats=$work/.psnr worst
    ffmpeg -nostdin -v error -i "$a" -i "$b" \
        -lavfi "[0:v]settb=1/1000,setpts=N[a];[1:v]settb=1/1000,setpts=N[b];[a][b]psnr=stats_file=$stats" -f null - 2>/dev/null
    [ "$(wc -l <"$stats")" -eq "$n" ] || fail "$what: compared $(wc -l <"$stats") frames, not $n"
    worst=$(worst_psnr "$stats")
    awk -v w="$worst" 'BEGIN { exit !(w == "" || w > 30) }' || fail "$what: a frame differs (PSNR $worst dB)"
}
