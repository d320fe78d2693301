#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present already.
# Fonts: Liberation Sans has Arial's widths (the text area's font); Wine's
# "MS Sans Serif" has the widths of the windows' font. acl: setfacl, for the
# save tests' folder access lists. libcups2-dev: the program reads CUPS'
# answer to a print job. libatspi2.0-dev, libx11-dev: the screen reader
# test's client, which reads the program over the accessibility bus and puts
# the accented letters it types on the X server's key map. CUPS: the print
# queue test runs a scheduler of its own with the generic PDF printer of
# CUPS' filters, and follows its jobs with ipptool.
set -euo pipefail

packages=(
    cmake g++ make git pkg-config
    qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-translations-l10n qt6-qpa-plugins libgl-dev
    libsodium-dev libasound2-dev libsndfile1-dev libcups2-dev
    fonts-liberation fonts-wine fonts-dejavu-core
    xvfb xauth x11-utils dbus at-spi2-core libatspi2.0-dev libx11-dev
    poppler-utils desktop-file-utils dpkg-dev file python3 python3-pil acl
    cups cups-client cups-filters cups-ipp-utils
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
