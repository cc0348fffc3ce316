#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on our sources under src/ (not the tests, the
# benchmarks or the fuzz targets), as they compile in build/ (BUILD_DIR says otherwise), one file
# per core. Prints every finding and fails when there is any.
# Usage: scripts/tidy.sh [file...]   (no file: every source under src/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# Only this check needs clang-tidy.
if ! dpkg-query -W -f='${Status}' clang-tidy 2>/dev/null | grep -q "install ok installed"; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends clang-tidy
fi

# Configuring writes compile_commands.json and picks up source files added since the last build.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >/dev/null
else
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
fi

if [ "$#" -gt 0 ]; then
    files=()
    for f in "$@"; do files+=("$(realpath "$f")"); done
else
    mapfile -t files < <(sed -nE 's|^ *"file": "('"$root"'/src/[^"]+)",?$|\1|p' \
        "$build/compile_commands.json" | sort -u)
fi
if [ "${#files[@]}" -eq 0 ]; then
    echo "no source under $root/src in $build/compile_commands.json" >&2
    exit 1
fi

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
export TIDY_BUILD="$build" TIDY_LOGS="$logs"
echo "clang-tidy on ${#files[@]} files, $(nproc) at a time"
# Each file's findings go to a log of their own, so that parallel runs never interleave; a file
# with any finding leaves a .failed mark beside its log. The checks decide what fails, not the
# compiler warnings that a build with TM_WERROR=ON would make errors.
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c '
    log="$TIDY_LOGS/$(printf "%s" "$1" | tr / _).log"
    clang-tidy -p "$TIDY_BUILD" --quiet --warnings-as-errors="*" --extra-arg=-Wno-error "$1" \
        >"$log" 2>&1 || touch "$log.failed"' tidy || true

failed=0
for mark in "$logs"/*.failed; do
    [ -e "$mark" ] || continue
    failed=$((failed + 1))
    grep -vE '^[0-9]+ (warning|error)s? generated\.$' "${mark%.failed}"
done
if [ "$failed" -gt 0 ]; then
    echo "clang-tidy: findings in $failed of ${#files[@]} files" >&2
    exit 1
fi
echo "clang-tidy: no findings in ${#files[@]} files"
