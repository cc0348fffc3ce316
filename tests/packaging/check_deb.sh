#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it into a throwaway root with dpkg-deb and checks
# its file name, control fields, files and maintainer script.
# Usage: check_deb.sh BUILD_DIR VERSION   (expected files in $TM_INSTALLED_FILES)
set -euo pipefail
build="$1"
version="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/packaging/installed_files.sh
source "$here/installed_files.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb="$work/out/tavrin-mirova_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $(basename "$deb") among: $(ls "$work/out")"; exit 1; }

failed=0
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
    [ "$(field "$1")" = "$2" ] || { echo "$1 is '$(field "$1")', not '$2'"; failed=1; }
}
expect_field Package tavrin-mirova
expect_field Version "$version"
expect_field Architecture "$(dpkg --print-architecture)"
[ -n "$(field Maintainer)" ] || { echo "no Maintainer"; failed=1; }
# Computed from the linked libraries, plus locales for postinst's locale-gen.
depends="$(field Depends)"
for needed in locales libwxgtk3.2 libc6; do
    [[ ", $depends" == *", $needed"* ]] || { echo "Depends '$depends' lacks $needed"; failed=1; }
done

dpkg-deb -x "$deb" "$work/root"
check_installed_files "$work/root/usr" || failed=1

dpkg-deb -e "$deb" "$work/control"
[ -x "$work/control/postinst" ] || { echo "no executable postinst"; failed=1; }
cmp -s "$work/control/postinst" "$here/../../packaging/postinst" ||
    { echo "postinst is not packaging/postinst"; failed=1; }

exit "$failed"
