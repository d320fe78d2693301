#!/usr/bin/env bash
# Tries the Windows installer under Wine as a user would, on a private Wine
# prefix: refused on Windows 7, then on Windows 10 install, upgrade to a
# newer version, refuse an older one over it, uninstall. Two installers (versions 1.0.1 and 1.0.2) are built from the
# folder with scripts/windows-installer.sh.
#
#   scripts/windows-installer-test.sh <x86_64|i686> <program folder> <icon.ico>
#
# The folder holds velmorath.exe and velmorath-password.exe, the real
# programs or stand-ins of those names. Exits non-zero on the first check
# that fails, saying which.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -eq 3 ] || { sed -n '2,11p' "$0" >&2; exit 2; }
arch=$1 folder=$2 icon=$3
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

work=$(mktemp -d -t velmorath-installer.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Gecko or Mono prompts, and no menu entries written to the real desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$work/home
mkdir -p "$HOME"
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "installer test ($arch): $*" >&2
    exit 1
}

# Two versions of the same programs, told apart by their read-me.
for version in 1.0.1 1.0.2; do
    mkdir -p "$work/v$version"
    cp "$folder/velmorath.exe" "$folder/velmorath-password.exe" "$work/v$version/"
    echo "versão $version" >"$work/v$version/LEIA-ME.txt"
    bash "$root/scripts/windows-installer.sh" "$arch" "$work/v$version" "$icon" "$version" \
        "$work/velmorath-$version.msi"
done

msiexec() {
    xvfb-run -a "$wine" msiexec "$@" /qn >/dev/null 2>&1
}

user_dir() { echo "$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"; }
programs() { echo "$(user_dir)/AppData/Local/Programs/Velmorath"; }
shortcut() { echo "$(user_dir)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Velmorath.lnk"; }

# The DisplayVersion of every "Velmorath" entry of the installed-programs
# list, in either hive (Wine keeps a per-user install's under the machine).
listed_versions() {
    "$wineserver" -w
    cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | tr -d '\r' | awk '
        function close_block() { if (uninstall && name == "Velmorath") print version }
        /^\[/ { close_block(); uninstall = index($0, "CurrentVersion\\\\Uninstall\\\\") > 0
                name = ""; version = ""; next }
        /^"DisplayName"=/ { name = $0; sub(/^"DisplayName"="/, "", name); sub(/"$/, "", name) }
        /^"DisplayVersion"=/ { version = $0; sub(/^"DisplayVersion"="/, "", version); sub(/"$/, "", version) }
        END { close_block() }' | sort | tr '\n' ' '
}

installer_key() {
    "$wineserver" -w
    grep -c '^\[Software\\\\Velmorath\\\\Instalador\]' "$WINEPREFIX/user.reg" || true
}

# Qt 6 needs Windows 10: an older one is refused before anything is copied.
xvfb-run -a "$wine" winecfg -v win7 >/dev/null 2>&1
if msiexec /i "$work/velmorath-1.0.1.msi"; then
    fail "installed on Windows 7"
fi
[ ! -e "$(programs)" ] || fail "the refused install left $(programs)"
xvfb-run -a "$wine" winecfg -v win10 >/dev/null 2>&1

echo "== installing 1.0.1"
msiexec /i "$work/velmorath-1.0.1.msi" || fail "the install of 1.0.1 failed"
for file in velmorath.exe velmorath-password.exe LEIA-ME.txt; do
    [ -f "$(programs)/$file" ] || fail "no $file in $(programs)"
done
[ -f "$(shortcut)" ] || fail "no Start menu shortcut"
grep -aq 'velmorath.exe' "$(shortcut)" || fail "the shortcut does not point at velmorath.exe"
[ "$(listed_versions)" = "1.0.1 " ] || fail "installed programs list: '$(listed_versions)'"

# The user's settings, which no install or uninstall may touch.
settings="$(user_dir)/AppData/Local/velmorath/velmorath.conf"
mkdir -p "$(dirname "$settings")"
printf '[password]\nhash=x\n' >"$settings"

echo "== upgrading to 1.0.2"
msiexec /i "$work/velmorath-1.0.2.msi" || fail "the upgrade to 1.0.2 failed"
[ "$(listed_versions)" = "1.0.2 " ] || fail "after the upgrade the list shows '$(listed_versions)'"
[ "$(tr -d '\r' <"$(programs)/LEIA-ME.txt")" = "versão 1.0.2" ] || fail "the old files stayed"

echo "== refusing 1.0.1 over 1.0.2"
if msiexec /i "$work/velmorath-1.0.1.msi"; then
    fail "an older version installed over a newer one"
fi
[ "$(listed_versions)" = "1.0.2 " ] || fail "after the refusal the list shows '$(listed_versions)'"

echo "== uninstalling"
msiexec /x "$work/velmorath-1.0.2.msi" || fail "the uninstall failed"
[ ! -e "$(programs)" ] || fail "left behind: $(ls -A "$(programs)")"
[ ! -e "$(shortcut)" ] || fail "the Start menu shortcut stayed"
[ -z "$(listed_versions)" ] || fail "still listed: '$(listed_versions)'"
[ "$(installer_key)" = 0 ] || fail "the installer's registry key stayed"
[ "$(cat "$settings")" = $'[password]\nhash=x' ] || fail "the user's settings changed or went"
echo "== the installer of $arch installs, upgrades, refuses a downgrade and uninstalls"
