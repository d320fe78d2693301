#!/usr/bin/env bash
# Builds the Windows platform services and their tests with MinGW-w64 for 32
# and 64 bits, then runs both under Wine (the 32-bit ones with Wine's 32-bit
# part, from Debian's i386 architecture) on a virtual X display with a
# throwaway Wine prefix, and tries the installer of each architecture with a
# stand-in program. Exits non-zero on any failure.
#
#   scripts/windows-tests.sh
#
# Missing tools are installed with apt-get (needs root). The builds go to
# $VELMORATH_WINDOWS_SERVICES_BUILD when it is set (the test run keeps them
# in its build folder, so that only what changed is rebuilt), otherwise to a
# fresh temporary folder; the Wine prefix is always fresh and removed at the
# end.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

missing=0
for tool in i686-w64-mingw32-g++ x86_64-w64-mingw32-g++ xvfb-run xauth convert wrestool wixl \
    msiinfo; do
    command -v "$tool" >/dev/null 2>&1 || missing=1
done
[ -x "$wine64" ] && [ -x "$wine32" ] || missing=1
if [ "$missing" = 1 ]; then
    echo "== installing MinGW-w64, Wine (64 and 32 bits), Xvfb and the installer tools"
    sudo=
    [ "$(id -u)" = 0 ] || sudo=sudo
    # Wine's 32-bit part comes from the i386 architecture.
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 xvfb xauth imagemagick icoutils \
        wixl msitools wine32:i386
    wineserver=/usr/lib/wine/wineserver64
    [ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
fi

work=$(mktemp -d -t velmorath-windows.XXXXXX)
builds=${VELMORATH_WINDOWS_SERVICES_BUILD:-$work}
prefix="$work/wineprefix"
cleanup() {
    # Only the server of our own prefix; it takes its processes with it.
    if [ -d "$prefix" ]; then
        WINEPREFIX="$prefix" "$wineserver" -k >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

for arch in i686 x86_64; do
    echo "== building for Windows $arch"
    build="$builds/build-$arch"
    # A kept build is configured once; its own dependencies (sources,
    # headers, the CMake files) then decide what is rebuilt.
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root/windows" -B "$build" "${generator[@]}" \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-$arch.cmake" \
            -DCMAKE_BUILD_TYPE=Release >"$work/configure-$arch.log" ||
            { cat "$work/configure-$arch.log"; rm -rf "$build"; exit 1; }
    fi
    cmake --build "$build" --parallel 2

    # Static linking: nothing but system DLLs may be imported.
    for exe in "$build"/velmorath_win_tests.exe "$build"/velmorath_probe.exe; do
        dlls=$("$arch-w64-mingw32-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
        if echo "$dlls" | grep -qiE 'libstdc|libgcc|winpthread'; then
            echo "$exe needs MinGW runtime DLLs:" $dlls
            exit 1
        fi
    done
done
echo "== built in ${SECONDS}s; running the tests under Wine"
# A kernel built without 32-bit support runs no 32-bit program, Wine's own
# loader included: the 32-bit side is then built and checked, not run.
run_arches=(x86_64 i686)
status32=0
"$wine32" --version >/dev/null 2>&1 || status32=$?
if [ "$status32" = 126 ]; then
    echo "== SKIPPED: the 32-bit tests and installer, as this system runs no 32-bit programs"
    run_arches=(x86_64)
fi
for arch in "${run_arches[@]}"; do
    loader=$wine64
    [ "$arch" = i686 ] && loader=$wine32
    set +e
    # Wine takes the ANSI code page from the locale; C gives Windows-1252, the
    # program's own code page.
    LC_ALL=C.UTF-8 WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        timeout -k 10 600 xvfb-run -a bash -c \
        '"$1" "$2" --scratch-profile 2>"$4"; status=$?; "$3" -w; exit $status' \
        run "$loader" "$builds/build-$arch/velmorath_win_tests.exe" "$wineserver" "$work/wine.log"
    status=$?
    set -e
    if [ "$status" != 0 ]; then
        echo "== Windows tests ($arch) failed (exit $status); Wine's messages:"
        cat "$work/wine.log" 2>/dev/null || true
        exit 1
    fi
done
echo "== Windows tests passed (${SECONDS}s)"

# The stand-in carries the editor's icon and version information, made as the
# program's are; the installer is tried with it in the programs' places.
source "$root/scripts/windows-checks.sh"
for arch in i686 x86_64; do
    stand_in=$builds/build-$arch/velmorath_stand_in.exe
    check_resources "$stand_in"
    check_imports "$arch" "$stand_in"
    [[ " ${run_arches[*]} " == *" $arch "* ]] || continue
    mkdir -p "$work/programs-$arch"
    cp "$stand_in" "$work/programs-$arch/velmorath.exe"
    cp "$stand_in" "$work/programs-$arch/velmorath-password.exe"
    bash "$root/scripts/windows-installer-test.sh" "$arch" "$work/programs-$arch" \
        "$builds/build-$arch/velmorath.ico"
done
echo "== Windows tests and installer tests passed (${SECONDS}s in all)"
