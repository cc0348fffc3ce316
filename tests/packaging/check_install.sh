#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, checks every file there, runs the desktop's
# validators over the installed entry, record and manual page, and starts the installed editor
# with two images until its window shows (needs an X display, as the GUI tests do).
# Usage: check_install.sh BUILD_DIR APP_ID VERSION   (expected files in $TM_INSTALLED_FILES)
set -euo pipefail
build="$1"
id="$2"
version="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/packaging/installed_files.sh
source "$here/installed_files.sh"

work="$(mktemp -d)"
editor_pid=""
cleanup() {
    if [ -n "$editor_pid" ]; then
        kill "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
prefix="$work/root/usr"
check_installed_files "$prefix"

# Hints count as failures too: a clean entry prints nothing.
report="$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1)" || true
if [ -n "$report" ]; then
    echo "desktop-file-validate: $report"
    exit 1
fi
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
report="$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tavrin-mirova.1.gz" 2>&1 >/dev/null)"
if [ -n "$report" ]; then
    echo "manual page: $report"
    exit 1
fi

# The entry must start what was installed and name the icon that was installed.
entry="$prefix/share/applications/$id.desktop"
for line in 'Exec=tavrin-mirova %F' "Icon=$id"; do
    grep -qxF "$line" "$entry" || { echo "the desktop entry lacks the line $line"; exit 1; }
done

: "${DISPLAY:?the start check needs an X display (its CTest entry runs it under Xvfb)}"
# Two of the installed icons serve as the photos: they are PNGs whatever the corpus holds.
icons="$prefix/share/icons/hicolor"
cd "$work"
"$prefix/bin/tavrin-mirova" --new-instance "$icons/256x256/apps/$id.png" "$icons/64x64/apps/$id.png" \
    >"$work/editor.log" 2>&1 &
editor_pid=$!
if ! timeout 30 xdotool search --all --sync --onlyvisible --pid "$editor_pid" \
    --name "Tavrin Mirova ${version//./\\.}\$" >/dev/null; then
    echo "the installed editor showed no window within 30 s; its output:"
    cat "$work/editor.log"
    exit 1
fi
if ! kill -0 "$editor_pid" 2>/dev/null; then
    echo "the installed editor ended right after showing its window"
    exit 1
fi
echo "installed files, validators and start: all fine"
