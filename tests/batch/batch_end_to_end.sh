#!/usr/bin/env bash
# Runs the installed-style batch executable on small generated pictures, without a display:
# results written with the right sizes, a corrupt file failing alone, exit statuses, refusals
# that write nothing, links at output names, a batch stopped midway, and --help for the manual
# page.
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

# Names that are not UTF-8 (Latin-1 bytes), as an input and as the output folder.
latin_in="$work/in/caf"$'\xe9'".ppm" latin_out="$work/out "$'\xe9'
mkdir "$latin_out"
cp "$work/in/wide.ppm" "$latin_in"
"$batch" -o "$latin_out" -x png rotate-cw -- "$latin_in" 2> "$work/log"
check "a name that is not UTF-8 is written with status 0" test $? -eq 0
check "the output has the input's bytes in its name" test "$(png_size "$latin_out/caf"$'\xe9'".png")" = 30x40
check "the progress line shows the name's bytes" grep -q "^done: $latin_in -> " "$work/log"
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

# Stopped midway, by any signal, the batch leaves no hidden temporary file, and every output it
# leaves is whole: the same bytes an uninterrupted run writes.
noise() { # file width height
    { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/urandom; } > "$1"
}
mkdir -p "$work/big" "$work/whole"
for i in 1 2 3 4 5 6 7 8; do noise "$work/big/p$i.ppm" 1600 1200; done
"$batch" -o "$work/whole" -x png -j 2 negative -- "$work/big/"*.ppm 2> /dev/null
check "the uninterrupted run writes all eight" test "$(ls -A "$work/whole" | wc -l)" -eq 8
# The file a save is writing shows among the process's open files: "$out/.name.XXXXXX" for a
# named temporary file, "$out/#inode (deleted)" for a nameless one.
file_being_written() { # pid, name pattern: prints it, once there is one, until the process ends
    local i
    for ((i = 0; i < 20000; i++)); do
        [ -d "/proc/$1" ] || return 1
        ls -l "/proc/$1/fd" 2> /dev/null | grep -o -- "-> $2" && return 0
    done
    return 1
}
named=""
all_nameless() { ! printf '%s\n' "$1" | grep -qv '(deleted)$'; }
caught=0
stop_midway() { # signal, seconds, folder, then the command that starts the batch
    local signal="$1" after="$2" out="$3"; shift 3
    rm -rf "$out"; mkdir -p "$out"
    # A shell starts background commands with SIGINT ignored; a user's Ctrl+C reaches the batch.
    env --default-signal=INT "$@" -o "$out" -x png -j 2 negative -- "$work/big/"*.ppm \
        2> /dev/null &
    local pid=$! writing=""
    sleep "$after"
    # Stopped while a file is being written: the moment a temporary file could be left.
    if writing="$(file_being_written "$pid" "$out/$named.*")"; then
        kill -s "$signal" "$pid" 2> /dev/null
    fi
    { wait "$pid"; } 2> /dev/null
    local status=$? number
    number=$(kill -l "$signal")
    if [ "$status" -eq $((128 + number)) ] && [ -n "$writing" ]; then
        caught=$((caught + 1))
    else
        check "SIG$signal after $after s: ended by the signal, or finished every file" \
            test "$status" -eq 0 -a "$(ls -A "$out" | wc -l)" -eq 8
    fi
    if [ "$signal" = KILL ]; then
        check "SIG$signal after $after s: the files being written had no name ($writing)" \
            all_nameless "$writing"
    fi
    check "SIG$signal after $after s: no hidden file left" test -z "$(ls -A "$out" | grep '^\.')"
    local file
    for file in "$out"/*.png; do
        [ -e "$file" ] || continue
        check "SIG$signal after $after s: $(basename "$file") is whole" \
            cmp -s "$file" "$work/whole/$(basename "$file")"
    done
}
for run in "INT 0" "TERM 0.2" "HUP 0.4" "INT 0.6" "TERM 0.8"; do
    set -- $run
    stop_midway "$1" "$2" "$work/stopped" "$batch"
done
check "most runs were stopped while writing a file" test "$caught" -ge 3
# A killed process runs no handler: only a nameless temporary file, which the system removes with
# the process, leaves nothing behind. Linux's local file systems and tmpfs make them; others
# (vfat, NFS, overlayfs before 6.6) may not, and there a kill can leave a temporary file.
case "$(stat -f -c %T "$work")" in
ext2/ext3 | ext4 | xfs | btrfs | tmpfs)
    caught=0
    for after in 0 0.3 0.6; do stop_midway KILL "$after" "$work/killed" "$batch"; done
    check "most killed runs were stopped while writing a file" test "$caught" -ge 2
    ;;
*) echo "skipped: SIGKILL leaves nothing (nameless files not known on $(stat -f -c %T "$work"))" ;;
esac
# Without /proc a nameless file cannot be named, and the named temporary files are what the
# signal handler removes. Hiding /proc takes a mount namespace of our own; each program here
# execs the next, so the signal reaches the batch itself.
without_proc=(unshare -m -- sh -c 'mount -t tmpfs none /proc && exec "$0" "$@"')
if "${without_proc[@]}" true 2> /dev/null; then
    caught=0
    named='\.' # the first file tries a nameless one before the batch knows better
    for run in "INT 0" "TERM 0.3" "HUP 0.6"; do
        set -- $run
        stop_midway "$1" "$2" "$work/stopped-named" "${without_proc[@]}" "$batch"
    done
    check "most runs without /proc were stopped while writing a file" test "$caught" -ge 2
else
    echo "skipped: stopping the batch where only named temporary files work (needs unshare -m)"
fi

"$batch" --help > "$work/help" 2> /dev/null
check "--help exits 0" test $? -eq 0
check "--help prints the usage on standard output" grep -q '^Usage: tavrin-mirova-batch' "$work/help"

exit $(( fails > 0 ))
