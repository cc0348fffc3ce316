#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder
# (build-sanitize unless SANITIZE_BUILD_DIR says otherwise) and runs the three test suites there;
# any finding fails the run. Leaks are looked for in the logic and unit suites; not in the GUI
# suite, where GTK, fontconfig and pango keep one-time allocations that a library-wide
# suppression would also hide ours behind.
# TM_WERROR=ON turns compiler warnings into errors, as CI does (.ci/run).
# Usage: scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
"$root/scripts/setup.sh"

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTM_SANITIZE=ON \
      -DTM_BUILD_BENCHMARKS=OFF -DTM_WERROR="${TM_WERROR:-OFF}" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

# Out-of-memory answers are part of what the tests check (a null block, a refused size), so the
# allocator returns null instead of reporting them.
# Decoder helpers have no terminal to report to: every report goes into a file under reports/
# (a helper opens its own before its sandbox closes), and any report there fails the run.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
common="abort_on_error=0:halt_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=0"
common="$common:log_path=$reports/report"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/report"
cd "$build"
status=0
ASAN_OPTIONS="$common:detect_leaks=1" \
    ctest --output-on-failure -R '^(logic|unit)_tests$' "$@" </dev/null || status=1
# Each GUI suite starts its own Xvfb display.
ASAN_OPTIONS="$common:detect_leaks=0" \
    ctest --output-on-failure -L '^gui$' "$@" </dev/null || status=1
# A report is an error, a runtime error or the rule a report starts with (a helper may die
# while writing one); the warnings of the tests that ask for impossible amounts of memory on
# purpose are not.
if grep -rlE -e 'ERROR|runtime error' -e '^=+$' "$reports" | grep -q .; then
    grep -rlE -e 'ERROR|runtime error' -e '^=+$' "$reports" | xargs cat
    echo "sanitize: reports above, from the tests or a decoder helper" >&2
    status=1
fi
exit "$status"
