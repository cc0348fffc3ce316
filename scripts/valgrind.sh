#!/usr/bin/env bash
# Runs the batch command under valgrind's memcheck over every input the fuzzers once crashed on
# (fuzz/regressions/), so that a read of uninitialised or freed memory inside the toolkit's own
# readers, which the sanitizers cannot see, fails the run. Files are expected to be refused or
# converted; only valgrind's findings count. Builds the batch command first when needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" >/dev/null
command -v valgrind >/dev/null 2>&1 || {
    echo "valgrind is not installed" >&2
    exit 1
}
"$root/scripts/build.sh" tavrin-mirova-batch >/dev/null

mapfile -t inputs < <(find "$root/fuzz/regressions" -type f | sort)
if [ "${#inputs[@]}" -eq 0 ]; then
    echo "no inputs under fuzz/regressions" >&2
    exit 1
fi
out="$(mktemp -d)"
log="$out.valgrind"
trap 'rm -rf "$out" "$out".valgrind.* "$out".timer.so' EXIT

status=0
# One file at a time. The readers run in decoder helpers, forks of one decoder server: valgrind
# follows the server's start (--trace-children) and every fork of it (%p names each process's
# log). Valgrind needs system calls and address
# space that the helpers' sandbox and limits refuse, so TM_HELPER_UNCONFINED=1 lifts them for
# this run only.
log="$out.valgrind.%p"
# A stand-in for the one libhwy function valgrind may not be able to run (see the file).
standin="$out.timer.so"
cc -shared -fPIC -O2 -o "$standin" "$root/tools/valgrind_timer_stand_in.c"
LD_PRELOAD="$standin" TM_HELPER_UNCONFINED=1 valgrind --trace-children=yes --error-exitcode=99 \
    --suppressions="$root/tools/valgrind.supp" --log-file="$log" \
    "$build/tavrin-mirova-batch" -j 1 -o "$out" -x png negative -- "${inputs[@]}" \
    >/dev/null 2>&1 </dev/null || status=$?
if [ "$status" -eq 99 ] || grep -q "ERROR SUMMARY: [1-9]" "$out".valgrind.*; then
    grep -l "ERROR SUMMARY: [1-9]" "$out".valgrind.* | xargs cat
    echo "valgrind: findings in the batch command over fuzz/regressions/" >&2
    exit 1
fi
# 0 or 1 (some files refused) is the batch's own answer; anything else is a crash.
if [ "$status" -gt 1 ]; then
    cat "$out".valgrind.*
    echo "valgrind: the batch command ended with status $status" >&2
    exit 1
fi
echo "valgrind: ${#inputs[@]} inputs, no findings"
