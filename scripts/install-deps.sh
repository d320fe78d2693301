#!/usr/bin/env bash
# Installs the Debian packages that are missing, for one of two uses:
#
#   scripts/install-deps.sh run    building and running the editor
#   scripts/install-deps.sh test   that, and what the tests and checks add
#                                  (the default)
#
# Does nothing when they are all present already.
# Fonts: Liberation Sans has Arial's widths (the text area's font); Wine's
# "MS Sans Serif" has the widths of the windows' font. libcups2-dev: the
# program reads CUPS' answer to a print job.
set -euo pipefail

set_name=${1:-test}
run_packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-qpa-plugins libgl-dev
    libsodium-dev libasound2-dev libsndfile1-dev libcups2-dev
    fonts-liberation fonts-wine fonts-dejavu-core
)
# A private X server and a screen-reader bus; PDF text for the print tests;
# the install test's desktop-entry check and Debian package tools; acl
# (setfacl) for the save tests' folder access lists; MinGW-w64 and Wine (64
# and 32 bits: its 32-bit part comes from the i386 architecture) for the
# Windows services; ImageMagick, icoutils, wixl and msitools for the Windows
# programs' icon and resources and their installer; the format check; a compiler cache for the several
# builds of a CI run; python3-pil for the picture generator in resources/.
# libatspi2.0-dev and libx11-dev: the screen reader test's client, which
# reads the program over the accessibility bus and puts the accented letters
# it types on the X server's key map. CUPS: the print queue test runs a
# scheduler of its own with the generic PDF printer of CUPS' filters, and
# follows its jobs with ipptool.
test_packages=(
    xvfb xauth x11-utils dbus at-spi2-core libatspi2.0-dev libx11-dev
    cups cups-client cups-filters cups-ipp-utils
    poppler-utils desktop-file-utils dpkg-dev file acl
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64
    wine32:i386 imagemagick icoutils wixl msitools
    clang-format ccache git python3 python3-pil
)
case "$set_name" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
