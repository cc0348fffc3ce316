#!/usr/bin/env bash
# Fuzzes the code that takes outside input, with libFuzzer and Debian's clang, in a build folder of
# its own (build-fuzz/ unless FUZZ_BUILD_DIR says otherwise). Not part of CI.
#   load          the header check plus the toolkit's image readers on arbitrary bytes
#   heif          the header check plus libheif on HEIF and AVIF files
#   webp          the WebP header check and reader on arbitrary bytes
#   jxl           the JPEG XL header check and libjxl's decode on arbitrary bytes
#   raw           the camera RAW reader (LibRaw, uninstrumented) on arbitrary bytes
#   rename_plan   the batch-rename planner on arbitrary names, source and replacement
#   resize_field  the Resize dialog's field parser and side coupling
# Our code runs under AddressSanitizer and UndefinedBehaviorSanitizer; the toolkit and libjpeg,
# libpng and libtiff are Debian's builds and run uninstrumented, so the fuzzer sees little inside
# them. Inputs that crash are kept in <build>/findings/; copy each into fuzz/regressions/<target>/
# once understood, where every later run (and the unit tests, for load) replays it.
# Usage: scripts/fuzz.sh [seconds per target, default 120]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-120}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/setup.sh"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# Only fuzzing needs clang and its fuzzer runtime.
missing=()
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTM_BUILD_FUZZERS=ON -DTM_BUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_load fuzz_decoder_reply fuzz_heif fuzz_webp fuzz_jxl fuzz_raw \
    fuzz_rename_plan fuzz_resize_field make_fuzz_seeds make_heif_seeds

seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz/make_fuzz_seeds" "$seeds"
# x265 keeps a few blocks to the end of the process: not ours.
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/make_heif_seeds" "$seeds/heif"
pngsuite="$root/../shared/corpus/pngsuite/png"
mkdir -p "$build/findings"

# What the toolkit does within its own buffers on ordinary files is not reported (see the file).
export ASAN_OPTIONS="suppressions=$root/fuzz/toolkit.supp${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

summary=()
for target in load decoder_reply heif webp jxl raw rename_plan resize_field; do
    binary="$build/fuzz/fuzz_$target"
    corpus="$build/corpus/$target"
    mkdir -p "$corpus" "$seeds/$target"
    dirs=("$corpus" "$seeds/$target")
    regressions="$root/fuzz/regressions/$target"
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        echo "== $target: replaying $(ls "$regressions" | wc -l) kept inputs"
        "$binary" "$regressions"/* >/dev/null 2>&1 || { echo "a kept input fails again: run $binary on $regressions" >&2; exit 1; }
        dirs+=("$regressions")
    fi
    if [ "$target" = load ] && [ -d "$pngsuite" ]; then
        dirs+=("$pngsuite") # read only: new inputs go into the first folder
    fi
    # The toolkit keeps one-time allocations and its GIF reader leaks on some broken files: leaks
    # while loading are not ours, neither per input nor at exit.
    leaks=1
    [ "$target" = load ] && leaks=0
    log="$build/findings/$target.log"
    echo "== $target: ${seconds}s from ${dirs[*]}"
    status=0
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=$leaks" \
        "$binary" -max_total_time="$seconds" -detect_leaks="$leaks" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" "${dirs[@]}" >"$log" 2>&1 || status=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    cover=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
    if [ "$status" -eq 0 ]; then
        summary+=("$target: $runs runs, $cover, no finding")
    else
        summary+=("$target: FINDING after $runs runs (see $log and $build/findings/)")
    fi
done
echo
printf '%s\n' "${summary[@]}"
for line in "${summary[@]}"; do
    case "$line" in *FINDING*) exit 1 ;; esac
done
