#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them and prints one table of medians (wall and CPU time,
# ns per pixel of the 6000 x 4000 photo, counters). Painting runs on a private Xvfb display; the
# memory case runs first in a fresh process so its resident size is the editor's own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
"$root/scripts/setup.sh"
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh" benchmarks gui_benchmarks
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
json=(--benchmark_out_format=json --benchmark_report_aggregates_only=true)
"$build/benchmarks/benchmarks" --benchmark_repetitions=5 "${json[@]}" \
    --benchmark_out="$out/operations.json" "$@" >&2
export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 NO_AT_BRIDGE=1
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")
"${xvfb[@]}" "$build/benchmarks/gui_benchmarks" --benchmark_filter=Memory "${json[@]}" \
    --benchmark_out="$out/memory.json" </dev/null >&2
"${xvfb[@]}" "$build/benchmarks/gui_benchmarks" --benchmark_filter=-Memory "${json[@]}" \
    --benchmark_out="$out/painting.json" </dev/null >&2
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
python3 "$root/benchmarks/bench_table.py" "$out/operations.json" "$out/memory.json" \
    "$out/painting.json"
