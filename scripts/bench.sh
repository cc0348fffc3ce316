#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; painting runs on a private Xvfb display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
"$root/scripts/setup.sh"
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh" benchmarks gui_benchmarks
"$build/benchmarks/benchmarks" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 NO_AT_BRIDGE=1
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$build/benchmarks/gui_benchmarks" </dev/null
