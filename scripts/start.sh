#!/usr/bin/env bash
# Installs what is needed, builds the editor and starts it, optionally with an image: scripts/start.sh [image]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" tavrin-mirova
exec "${BUILD_DIR:-$root/build}/tavrin-mirova" "$@"
