#!/usr/bin/env bash
# Runs the installed-style batch executable on small generated pictures, without a display:
# results written with the right sizes, a corrupt file failing alone, exit statuses, refusals
# that write nothing, links at output names, and --help for the manual page.
set -uo pipefail
batch="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
fails=0
check() { # description, then a command that must succeed
    local what="$1"; shift
    if ! "$@"; then echo "FAILED: $what"; fails=$((fails + 1)); fi
}

# A binary PPM picture of one colour (channel values 1 to 127).
ppm() { # file width height r g b
    LC_ALL=C awk -v w="$2" -v h="$3" -v r="$4" -v g="$5" -v b="$6" 'BEGIN {
        printf "P6\n%d %d\n255\n", w, h
        for (i = 0; i < w * h; i++) printf "%c%c%c", r, g, b }' > "$1"
}
# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

mkdir -p "$work/in" "$work/out"
ppm "$work/in/wide.ppm" 40 30 120 100 50
ppm "$work/in/tall.ppm" 10 60 10 20 30
echo 'not a picture at all' > "$work/in/cut.ppm"

"$batch" -o "$work/out" -x png rotate-cw resize=50% white-balance=20 \
    -- "$work/in/wide.ppm" "$work/in/cut.ppm" "$work/in/tall.ppm" 2> "$work/log"
status=$?
check "one corrupt file gives exit status 1" test "$status" -eq 1
check "wide.ppm turned and halved" test "$(png_size "$work/out/wide.png")" = 15x20
check "tall.ppm turned and halved" test "$(png_size "$work/out/tall.png")" = 30x5
check "nothing written for the corrupt file" test ! -e "$work/out/cut.png"
check "summary line" grep -q '^2 of 3 files succeeded, 1 failed (' "$work/log"
check "failure line names the file" grep -q "^failed: $work/in/cut.ppm: " "$work/log"
check "no temporary files left" test "$(ls -A "$work/out" | wc -l)" -eq 2

"$batch" -o "$work/out" -x png negative -- "$work/in/tall.ppm" 2> "$work/log"
check "an existing output is refused with status 2" test $? -eq 2
check "refusal is one line" test "$(wc -l < "$work/log")" -eq 1
check "refusal names the output" grep -q "already exists" "$work/log"

"$batch" -o "$work/out" -x png --overwrite negative -- "$work/in/tall.ppm" 2> "$work/log"
check "--overwrite replaces it with status 0" test $? -eq 0
check "replaced file has the new size" test "$(png_size "$work/out/tall.png")" = 10x60

"$batch" -o "$work/new" negative -- "$work/in/wide.ppm" 2> "$work/log"
check "missing output folder refused" test $? -eq 2
check "refusal created nothing" test ! -e "$work/new"

# A link at an output name: refused with -o, replaced itself with --overwrite, never written
# through (here it points outside the output folder, at nothing yet).
mkdir -p "$work/linked" "$work/outside"
ln -s "$work/outside/wide.png" "$work/linked/wide.png"
"$batch" -o "$work/linked" -x png negative -- "$work/in/wide.ppm" 2> "$work/log"
check "a link at an output name is refused with status 2" test $? -eq 2
check "the refusal says it is a link" grep -q "is a symbolic link" "$work/log"
"$batch" -o "$work/linked" -x png --overwrite negative -- "$work/in/wide.ppm" 2> "$work/log"
check "--overwrite replaces the link with status 0" test $? -eq 0
check "the link itself was replaced" test -f "$work/linked/wide.png" -a ! -L "$work/linked/wide.png"
check "nothing was written where the link pointed" test -z "$(ls -A "$work/outside")"

"$batch" --help > "$work/help" 2> /dev/null
check "--help exits 0" test $? -eq 0
check "--help prints the usage on standard output" grep -q '^Usage: tavrin-mirova-batch' "$work/help"

exit $(( fails > 0 ))
