#!/usr/bin/env bash
# Installs what is needed, builds the editor in Release and makes its Debian package,
# tavrin-mirova_<version>_<arch>.deb, in the current folder (or OUT_DIR). Install it with
#   sudo apt install ./tavrin-mirova_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-package}"
out="$(realpath "${OUT_DIR:-$PWD}")"
"$root/scripts/setup.sh"
# A build of its own without tests and benchmarks: the package carries neither, and CPack builds
# everything before it installs.
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DTM_BUILD_BENCHMARKS=OFF >/dev/null
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh"
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
(cd "$build" && cpack -G DEB -B "$staging")
for deb in "$staging"/*.deb; do
    mv -f "$deb" "$out/"
    echo "Built $out/$(basename "$deb")"
done
