#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test; GUI tests run on a private Xvfb display.
# Tests that read the shared PngSuite images skip themselves when the images are missing (see README);
# with TM_REQUIRE_CORPUS=1 they fail instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 NO_AT_BRIDGE=1
cd "$build"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" ctest --output-on-failure "$@" </dev/null || status=$?
# CTest counts a test program with skipped cases as passed; say once that some were skipped.
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q "PngSuite images not found" "$log"; then
    echo "Skipped: $(grep -h -m1 -o "PngSuite images not found.*" "$log")"
fi
exit "$status"
