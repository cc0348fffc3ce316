#!/usr/bin/env bash
# The batch command against ImageMagick and libvips on the same photos, whole processes, two files
# at a time. Makes N photo-like 6000 x 4000 JPEGs (quality 95; N=40 unless given), then times:
#   (a) resize to 50 % and save as JPEG,
#   (b) white balance +20 (red x 500/480, blue x 500/520), resize to 1600 wide, save as JPEG,
# every tool writing JPEG at quality 95 without shrink-on-load, every output checked for its size.
# Usage: benchmarks/batch_vs_tools.sh [N]     (needs imagemagick and libvips-tools)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
count="${1:-40}"
cores="$(nproc)" # before OMP_NUM_THREADS below, which nproc obeys
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh" tavrin-mirova-batch >&2
ours="$build/tavrin-mirova-batch"
# Debian's ImageMagick by its full names: another `convert` may come first on PATH.
convert=/usr/bin/convert-im6.q16
mogrify=/usr/bin/mogrify-im6.q16
for tool in "$convert" "$mogrify" "$(command -v vips || true)"; do
    [ -x "$tool" ] || { echo "missing $tool (apt-get install imagemagick libvips-tools)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"

echo "Making $count photos of 6000 x 4000..." >&2
# Soft shapes, fine detail and sensor-like noise; each photo a shifted copy so none is identical.
"$convert" -size 750x500 plasma:fractal -blur 0x1 -resize 6000x4000! \
    -attenuate 0.4 +noise Gaussian "$work/base.ppm"
vips copy "$work/base.ppm" "$work/base.v"
for i in $(seq 1 "$count"); do
    vips wrap "$work/base.v" "$work/photos/photo$(printf %03d "$i").jpg[Q=95]" \
        --x $((i * 137)) --y $((i * 71))
done
rm -f "$work/base.ppm" "$work/base.v"
photos=("$work/photos"/*.jpg)

# Wall and CPU time (user + system, waited-for children included) of a command, in seconds:
# on a machine shared with other work the CPU time shows the cost the wall time may hide.
timed() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v hz="$(getconf CLK_TCK)" \
        '{ printf "%.2f %.2f", ns / 1e9, ($14 + $15 + $16 + $17) / hz }' /proc/$BASHPID/stat
}

# Every output exists with the expected size.
check() { # folder width height
    local n=0 f
    for f in "$1"/*.jpg; do
        [ "$(vipsheader -f width "$f")x$(vipsheader -f height "$f")" = "$2x$3" ] ||
            { echo "wrong size: $f" >&2; return 1; }
        n=$((n + 1))
    done
    [ "$n" -eq "$count" ] || { echo "$1: $n outputs of $count" >&2; return 1; }
}

fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }

# One process per file for the tools that take one file, two at a time; each tool single-threaded
# inside, so every tool uses the two cores the same way: two files at a time.
export VIPS_CONCURRENCY=1 MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
each() { printf '%s\n' "${photos[@]}" | xargs -P2 -I{} "$@"; }

run_a() {
    case "$1" in
    ours) "$ours" -o "$work/out" --quality 95 resize=50% -- "${photos[@]}" ;;
    ours-serial) "$ours" -j 1 -o "$work/out" --quality 95 resize=50% -- "${photos[@]}" ;;
    vips) each sh -c 'vips resize "$1" "$2/$(basename "$1")[Q=95]" 0.5' _ {} "$work/out" ;;
    convert) each sh -c '"$0" "$1" -resize 50% -quality 95 "$2/$(basename "$1")"' \
        "$convert" {} "$work/out" ;;
    mogrify) printf '%s\n' "${photos[@]}" | xargs -P2 -n $(( (count + 1) / 2 )) \
        "$mogrify" -path "$work/out" -resize 50% -quality 95 ;;
    esac
}

# 1600 / 6000 wide; 1066 high as the resize dialog's ratio gives it (0.6666667 x 1600, truncated).
run_b() {
    local wb=(-channel R -evaluate multiply 1.0416667 -channel B -evaluate multiply 0.9615385
              +channel -resize '1600x1066!' -quality 95)
    case "$1" in
    ours) "$ours" -o "$work/out" --quality 95 white-balance=20 resize=1600 -- "${photos[@]}" ;;
    ours-serial) "$ours" -j 1 -o "$work/out" --quality 95 white-balance=20 resize=1600 \
        -- "${photos[@]}" ;;
    vips) each sh -c 'b="$(basename "$1" .jpg)"
        vips linear "$1" "$2/$b.v" "1.0416667 1 0.9615385" "0 0 0" --uchar &&
        vips resize "$2/$b.v" "$2/$b.jpg[Q=95]" 0.26666667 --vscale 0.2665 && rm "$2/$b.v"' \
        _ {} "$work/out" ;;
    convert) each sh -c 'c="$0"; o="$1"; i="$2"; shift 2
        "$c" "$i" "$@" "$o/$(basename "$i")"' "$convert" "$work/out" {} "${wb[@]}" ;;
    mogrify) printf '%s\n' "${photos[@]}" | xargs -P2 -n $(( (count + 1) / 2 )) \
        "$mogrify" -path "$work/out" "${wb[@]}" ;;
    esac
}

declare -A seconds
for tool in ours ours-serial vips convert mogrify; do
    fresh
    seconds[a,$tool]=$(timed run_a "$tool")
    check "$work/out" 3000 2000
    fresh
    seconds[b,$tool]=$(timed run_b "$tool")
    check "$work/out" 1600 1066
    echo "$tool: (a) ${seconds[a,$tool]}, (b) ${seconds[b,$tool]} (wall, CPU seconds)" >&2
done

wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
ratio() { awk -v t="$1" -v o="$2" 'BEGIN { printf "%.1f", t / o }'; }
echo
echo "$count photos of 6000 x 4000 (JPEG q95) -> JPEG q95, two files at a time on $cores cores;"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg); $(vips --version), ImageMagick $("$convert" -version | sed -n 's/^Version: ImageMagick \([^ ]*\).*/\1/p')"
echo "ImageMagick policy limits: $("$convert" -list resource | awk '/Memory|Map|Disk|Area|Width|Height/ { printf "%s %s %s  ", $1, $2, $3 }')"
echo "Times are wall seconds, CPU seconds (user + system) in brackets; ratios of wall time to ours."
echo
echo "| Tool | (a) resize 50 % | (b) white balance + resize 1600 | (a) vs ours | (b) vs ours |"
echo "|---|---|---|---|---|"
for tool in ours ours-serial vips convert mogrify; do
    case "$tool" in
    ours) name="tavrin-mirova-batch (2 files at a time)" ;;
    ours-serial) name="tavrin-mirova-batch -j 1 (1 file, changes on 2 cores)" ;;
    vips) name="vips resize / linear+resize, xargs -P2" ;;
    convert) name="convert, xargs -P2" ;;
    mogrify) name="mogrify, 2 processes" ;;
    esac
    a="${seconds[a,$tool]}" b="${seconds[b,$tool]}"
    echo "| $name | $(wall "$a") s ($(cpu "$a")) | $(wall "$b") s ($(cpu "$b")) |" \
         "$(ratio "$(wall "$a")" "$(wall "${seconds[a,ours]}")")x |" \
         "$(ratio "$(wall "$b")" "$(wall "${seconds[b,ours]}")")x |"
done
