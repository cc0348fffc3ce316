#!/usr/bin/env bash
# Runs the package's postinst against a private locale list (dpkg's DPKG_ROOT) with stand-ins for
# `locale` and `locale-gen`, for each starting state of the list and of the installed locales.
# Usage: check_postinst.sh POSTINST
set -euo pipefail
postinst="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin"
# `locale -a` lists what $HAVE_LOCALES names; locale-gen leaves a mark.
cat >"$work/bin/locale" <<'STUB'
#!/bin/sh
[ "$1" = -a ] && printf 'C\nC.utf8\nPOSIX\n%s' "$HAVE_LOCALES"
STUB
cat >"$work/bin/locale-gen" <<'STUB'
#!/bin/sh
touch "$DPKG_ROOT/locale-gen-ran"
STUB
chmod +x "$work/bin/locale" "$work/bin/locale-gen"

others=$'# en_GB.UTF-8 UTF-8\nen_US.UTF-8 UTF-8\n# id_ID ISO-8859-1'
failed=0
# name | argument | locale list before ("-": no file) | installed locales | list after | locale-gen runs
cases=(
    "commented, missing|configure|$others"$'\n# id_ID.UTF-8 UTF-8'"||$others"$'\nid_ID.UTF-8 UTF-8'"|yes"
    "commented without space, missing|configure|#id_ID.UTF-8 UTF-8||id_ID.UTF-8 UTF-8|yes"
    "absent, missing|configure|$others||$others"$'\nid_ID.UTF-8 UTF-8'"|yes"
    "no list, missing|configure|-||id_ID.UTF-8 UTF-8|yes"
    "enabled, present|configure|id_ID.UTF-8 UTF-8|id_ID.utf8|id_ID.UTF-8 UTF-8|no"
    "commented, made by localedef|configure|# id_ID.UTF-8 UTF-8|id_ID.utf8|id_ID.UTF-8 UTF-8|no"
    "not configuring|abort-upgrade|# id_ID.UTF-8 UTF-8||# id_ID.UTF-8 UTF-8|no"
)
for row in "${cases[@]}"; do
    IFS='|' read -r -d '' name argument before have after runs < <(printf '%s\0' "$row")
    root="$work/root"
    rm -rf "$root"
    mkdir -p "$root/etc"
    [ "$before" = - ] || printf '%s\n' "$before" >"$root/etc/locale.gen"
    if ! PATH="$work/bin:$PATH" DPKG_ROOT="$root" HAVE_LOCALES="$have" sh "$postinst" "$argument"; then
        echo "$name: postinst failed"
        failed=1
        continue
    fi
    got="$(cat "$root/etc/locale.gen" 2>/dev/null || true)"
    [ "$got" = "$after" ] || { printf '%s: list is\n%s\nnot\n%s\n' "$name" "$got" "$after"; failed=1; }
    ran=no
    [ -e "$root/locale-gen-ran" ] && ran=yes
    [ "$ran" = "$runs" ] || { echo "$name: locale-gen ran: $ran, expected $runs"; failed=1; }
done
exit "$failed"
