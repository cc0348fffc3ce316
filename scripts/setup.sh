#!/usr/bin/env bash
# Installs what the editor, its tests and its Debian package need on Debian, and the Indonesian
# locale the editor requires.
# Safe to run again: it only installs what is missing.
set -euo pipefail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(build-essential cmake pkg-config libwxgtk3.2-dev libgtk-3-dev libexiv2-dev libcairo2-dev googletest libgtest-dev
          libbenchmark-dev libjpeg62-turbo-dev libseccomp-dev libglib2.0-dev liblcms2-dev libturbojpeg0-dev
          libx11-dev xvfb xauth x11-utils xdotool xclip imagemagick locales clang-format ccache
          dpkg-dev desktop-file-utils appstream man-db help2man libvips-tools valgrind libjpeg-turbo-progs
          libheif-dev libwebp-dev libjxl-dev libraw-dev webp libjxl-tools libavif-bin libheif-examples libraw-bin)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qiE '^id_ID\.utf-?8$'; then
    echo "Generating the id_ID.UTF-8 locale"
    if [ -f /etc/locale.gen ] && grep -qE '^#? *id_ID.UTF-8' /etc/locale.gen; then
        as_root sed -i 's/^# *id_ID.UTF-8/id_ID.UTF-8/' /etc/locale.gen
    else
        echo "id_ID.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen
fi
