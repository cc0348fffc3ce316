#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test, two at a time; each GUI test
# suite runs on an Xvfb display of its own (tests/CMakeLists.txt starts it).
# Tests that read the shared PngSuite images skip themselves when the images are missing (see README);
# with TM_REQUIRE_CORPUS=1 they fail instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

cd "$build"
status=0
ctest --output-on-failure -j 2 "$@" </dev/null || status=$?
# CTest counts a test program with skipped cases as passed; say once that some were skipped.
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q "PngSuite images not found" "$log"; then
    echo "Skipped: $(grep -h -m1 -o "PngSuite images not found.*" "$log")"
fi
exit "$status"
