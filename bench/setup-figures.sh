#!/usr/bin/env bash
# The README's set-up figures, all from one run: a fresh Debian 12 made with
# debootstrap (minbase, plus git, as root, no display), a clone of this
# repository in it, and there, one after the other as a newcomer would run them:
#
#   scripts/play.sh on a display   (SDL_VIDEODRIVER=offscreen stands in for one;
#                                   the demo is started 10 s before its end, so
#                                   the time is packages and build)
#   scripts/play.sh, no display    (renders nimbus-vale.mkv)
#   scripts/web.sh
#   scripts/test.sh in a terminal  (a pseudo-terminal nobody types into)
#   scripts/test.sh, no terminal   (as .ci/run runs it; everything already built)
#   scripts/package.sh
#
# For each: its time, the Debian packages apt installed for it, apt's download
# and installed size, the build trees it left, and its own summary line. Writes
# the dated table to bench/results/setup-figures-DATE.md and prints it.
#
#   bench/setup-figures.sh [--cores N] [--root DIR] [--rev REV]
#
# --cores N pins the run to N cores (taskset), as a shared machine needs;
# --root DIR is where the chroot goes (default /var/tmp/nv-setup-figures,
# removed first); --rev the commit of this clone to measure (default HEAD).
# Needs root (debootstrap, chroot, mounts) and debootstrap (installs it from
# Debian when missing). Takes about as long as its steps: 20 to 40 minutes.
set -eu
cd "$(dirname "$0")/.."
src=$PWD
root=/var/tmp/nv-setup-figures
cores=""
rev=HEAD
while [ $# -gt 0 ]; do
    case $1 in
        --cores) cores=$2; shift 2 ;;
        --root) root=$2; shift 2 ;;
        --rev) rev=$2; shift 2 ;;
        *) echo "setup-figures.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "setup-figures.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
commit=$(git rev-parse --verify "$rev^{commit}")
took() { local s=$1; printf '%d min %02d s' $((s / 60)) $((s % 60)); }
pin=()
[ -n "$cores" ] && pin=(taskset -c "0-$((cores - 1))")

if ! command -v debootstrap >/dev/null; then
    echo "== Installing debootstrap from Debian"
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

log=$src/bench/results/setup-figures.log
mkdir -p "$src/bench/results"
: >"$log"
day=$(date -u +%F)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

if [ -e "$root" ]; then
    echo "== Removing the last chroot $root"
    rm -rf --one-file-system "$root"
fi
echo "== A fresh Debian 12 in $root (debootstrap --variant=minbase --include=git,ca-certificates)"
t=$SECONDS
debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" http://deb.debian.org/debian >>"$log" 2>&1 ||
    { tail -n 20 "$log"; exit 1; }
echo "   made in $(took $((SECONDS - t)))"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A machine behind a TLS-inspecting proxy trusts the proxy's certificate
# authority, added locally; the chroot gets the same, as its administrator
# would add it, or npm cannot reach its registry from there.
if ls /usr/local/share/ca-certificates/*.crt >/dev/null 2>&1; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >>"$log" 2>&1
    local_cas="; this machine's local certificate authorities added, for its TLS proxy"
fi
git clone -q --no-hardlinks "$src" "$root/root/nimbus-vale"
git -C "$root/root/nimbus-vale" checkout -q "$commit"
base_packages=$(chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed')

# Runs a command line in the chroot, in the clone, as a fresh root login would,
# in new PID and mount namespaces (its own /proc: the tests look for processes
# left behind, and must not see this machine's). Output goes to $log and to
# the file $1.
in_root() {
    local out=$1
    shift
    "${pin[@]}" unshare --pid --fork --kill-child --mount --propagation private bash -c '
        root=$1; shift
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount -t sysfs sys "$root/sys"
        exec chroot "$root" env -i HOME=/root LANG=C.UTF-8 \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            bash -c "cd /root/nimbus-vale && $*"' _ "$root" "$@" </dev/null 2>&1 | tee -a "$log" >"$out"
    return "${PIPESTATUS[0]}"
}

rows=()
# Measures one step: a SLUG for its output file, its NAME and the command line to run in the chroot.
measure() {
    local slug=$1 name=$2 command=$3 out status t packages_before packages_after
    out=$(mktemp)
    echo "== $name: $command"
    echo "== $name: $command" >>"$log"
    packages_before=$(chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed')
    t=$SECONDS
    status=0
    in_root "$out" "$command" || status=$?
    local secs=$((SECONDS - t))
    packages_after=$(chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed')
    # apt's own figures, summed over the installs of the step.
    local download installed
    download=$(sed -n 's/^Need to get \([0-9.,]*\) \([kMG]\)B.*/\1 \2/p' "$out" | awk '
        { v = $1; gsub(",", "", v); f = $2 == "k" ? 0.001 : $2 == "G" ? 1000 : 1; s += v * f } END { printf "%.0f MB", s }')
    installed=$(sed -n 's/^After this operation, \([0-9.,]*\) \([kMG]\)B of additional.*/\1 \2/p' "$out" | awk '
        { v = $1; gsub(",", "", v); f = $2 == "k" ? 0.001 : $2 == "G" ? 1000 : 1; s += v * f } END { printf "%.0f MB", s }')
    local trees=""
    for tree in build build-sanitize build-web build-package; do
        [ -d "$root/root/nimbus-vale/$tree" ] && trees+="$tree $(du -sh "$root/root/nimbus-vale/$tree" | cut -f1), "
    done
    local own
    own=$(grep -E '^== (rendered|played|test\.sh:)|^package\.sh: .* is ready|^The page is in' "$out" | tr -d '\r' | tail -n 2 | tr '\n' ' ')
    echo "   $name: status $status, $(took $secs)"
    rows+=("| $name | $status | $(took $secs) | $((packages_after - packages_before)) new, $packages_after in all | $download | $installed | ${trees%, } | $own |")
    cp "$out" "$src/bench/results/setup-figures-$slug.out"
    rm -f "$out"
}

measure play-display "\`scripts/play.sh\` on a display" "SDL_VIDEODRIVER=offscreen scripts/play.sh --start 290000"
measure play "\`scripts/play.sh\` with no display" "scripts/play.sh"
video=$(du -h --apparent-size "$root/root/nimbus-vale/nimbus-vale.mkv" 2>/dev/null | cut -f1)
video_bytes=$(stat -c %s "$root/root/nimbus-vale/nimbus-vale.mkv" 2>/dev/null || echo 0)
capture_line=$(grep -h 'nimbus-vale: captured' "$src/bench/results/setup-figures-play.out" | tail -n 1 || :)
measure web "\`scripts/web.sh\`" "scripts/web.sh"
# A terminal nobody types into: a pseudo-terminal from Python's pty (python3
# is in the web set), as script(1) would give, but one that keeps passing the
# output on when its own stdin is empty.
measure test-terminal "\`scripts/test.sh\` in a terminal" \
    "python3 -c 'import pty, sys; sys.exit(pty.spawn(sys.argv[1:]) >> 8)' scripts/test.sh"
measure test "\`scripts/test.sh\` with no terminal (as \`.ci/run\`)" "scripts/test.sh"
measure package "\`scripts/package.sh\`" "scripts/package.sh"
depends=$(chroot "$root" sh -c 'dpkg-deb -f /root/nimbus-vale/build-package/nimbus-vale_*.deb Depends' 2>/dev/null || :)
# What a web server gets: the files at the top of build-web/, its build trees left out.
page_size=$(find "$root/root/nimbus-vale/build-web" -maxdepth 1 -type f -print0 2>/dev/null |
    du -ch --apparent-size --files0-from=- | tail -n 1 | cut -f1)
deb_size=$(du -h --apparent-size "$root"/root/nimbus-vale/build-package/nimbus-vale_*.deb 2>/dev/null | cut -f1)
chroot_size=$(du -sh --one-file-system "$root" | cut -f1)

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
machine=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
usable=${cores:-$(nproc)}
result=$src/bench/results/setup-figures-$day.md
{
    echo "# Set-up figures, $day"
    echo
    echo "Made by \`bench/setup-figures.sh${cores:+ --cores $cores}\` at commit ${commit:0:12}: a fresh Debian 12"
    echo "(debootstrap minbase plus git, $base_packages packages${local_cas:-}), as root, no display, each"
    echo "command run in the clone after the one above it. Machine: $machine, $(nproc --all) cores,"
    echo "$usable of them used; load average $load_before at the start, $load_after at the end"
    echo "(the machine is shared with other work). Packages, download and installed size are"
    echo "apt's figures for each command; the chroot holds $chroot_size in the end. On a display,"
    echo "SDL_VIDEODRIVER=offscreen stands in for one and the demo starts 10 s before its end"
    echo "(--start 290000): that row's time is the packages and the build."
    echo
    echo "| command | status | time | Debian packages | download | installed | build trees after it | its own summary |"
    echo "|---|---:|---|---|---:|---:|---|---|"
    printf '%s\n' "${rows[@]}"
    echo
    echo "The video: nimbus-vale.mkv, $video ($video_bytes bytes); the capture's line: $capture_line"
    echo
    echo "The web page's files (build-web/, top level): $page_size"
    echo
    echo "The package: $deb_size; Depends: $depends"
} >"$result"
cat "$result"
echo "== written to $result (the commands' output: bench/results/setup-figures.log)"
