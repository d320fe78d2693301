#!/usr/bin/env bash
# Builds the per-user Windows installer (an MSI, with Debian's wixl) of one
# architecture from a folder holding velmorath.exe, velmorath-password.exe
# and LEIA-ME.txt.
#
#   scripts/windows-installer.sh <x86_64|i686> <folder> <icon.ico> <version> <out.msi>
#
# The version is the product's (1.0, 1.0.2): a higher one replaces a lower
# one on install.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -eq 5 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
arch=$1 folder=$2 icon=$3 version=$4 out=$5

# One upgrade code per architecture, never to change: it is how a newer
# installer finds the older one to replace.
case $arch in
x86_64) wixl_arch=x64 upgrade_code=8C3E7A52-4B1D-4F6A-9E2B-5D7C1A0F3B61 ;;
i686) wixl_arch=x86 upgrade_code=3F9B2C14-7E5A-4D0C-8B61-A2E94D7C05B8 ;;
*) echo "unknown architecture $arch" >&2; exit 2 ;;
esac

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# wixl reads the files by names relative to where it runs.
mkdir "$stage/programa"
for file in velmorath.exe velmorath-password.exe LEIA-ME.txt; do
    cp "$folder/$file" "$stage/programa/$file"
done
cp "$icon" "$stage/velmorath.ico"
(cd "$stage" && wixl -a "$wixl_arch" -D Version="$version" -D Arch="$arch" -D Source=programa \
    -D Icon=velmorath.ico -D UpgradeCode="$upgrade_code" -o velmorath.msi \
    "$root/windows/installer/velmorath.wxs") 2> >(grep -v -e '^$' -e 'GLib-GObject-WARNING' >&2)
mv "$stage/velmorath.msi" "$out"
