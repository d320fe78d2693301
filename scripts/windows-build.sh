#!/usr/bin/env bash
# Builds the whole program for Windows, 64 and 32 bits, with Debian's
# MinGW-w64 compilers: a static Qt and a static libsodium from Debian's own
# sources (built once into a cache folder and reused), then velmorath.exe and
# velmorath-password.exe, each architecture packed into a zip with a read-me
# and into a per-user installer (scripts/windows-installer.sh).
#
#   scripts/windows-build.sh            # kits when missing, then the program
#   scripts/windows-build.sh --kits     # only the kits (Qt and libsodium)
#   scripts/windows-build.sh --program  # only the program; exits with 77 when
#                                       # a kit is missing or stale
#
# Variables:
#   VELMORATH_WINDOWS_CACHE  kits and their sources (~/.cache/velmorath-windows)
#   VELMORATH_WINDOWS_OUT    program builds and zips (<source>/build-windows)
#   VELMORATH_WINDOWS_ARCHES architectures, in order ("x86_64 i686")
#   VELMORATH_WINDOWS_JOBS   parallel jobs (number of cores)
# Missing tools are installed with apt-get (needs root). Building Qt takes
# about half an hour per architecture on two free cores; run the script under
# `nice -n 19 ionice -c3` on a shared machine.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${VELMORATH_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmorath-windows}
out=${VELMORATH_WINDOWS_OUT:-$root/build-windows}
arches=${VELMORATH_WINDOWS_ARCHES:-x86_64 i686}
jobs=${VELMORATH_WINDOWS_JOBS:-$(nproc)}
kits_only=0 program_only=0
[ "${1:-}" = --kits ] && kits_only=1
[ "${1:-}" = --program ] && program_only=1

qt_package=qt6-base
sodium_package=libsodium
# Where Debian keeps the host Qt's CMake packages: configure needs
# Qt6HostInfo from there.
multiarch=$(gcc -print-multiarch)
host_cmake_dir=/usr/lib/$multiarch/cmake

source "$root/scripts/windows-checks.sh"

log() { echo "== $*"; }
sudo_cmd() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_tools() {
    local missing=()
    local tool package
    for pair in x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64 \
        i686-w64-mingw32-g++-posix:g++-mingw-w64-i686 autoreconf:autoconf \
        automake:automake libtoolize:libtool ninja:ninja-build zip:zip \
        dpkg-source:dpkg-dev pkg-config:pkg-config cmake:cmake convert:imagemagick \
        wrestool:icoutils wixl:wixl msiinfo:msitools; do
        tool=${pair%%:*} package=${pair#*:}
        command -v "$tool" >/dev/null 2>&1 || missing+=("$package")
    done
    # The host Qt gives the build tools (moc, rcc, uic) and its translations.
    for pair in /usr/lib/qt6/libexec/moc:qt6-base-dev-tools \
        "$host_cmake_dir/Qt6HostInfo:qt6-base-dev" \
        /usr/share/qt6/translations/qtbase_pt_BR.qm:qt6-translations-l10n; do
        [ -e "${pair%%:*}" ] || missing+=("${pair#*:}")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        log "installing ${missing[*]}"
        sudo_cmd apt-get update
        sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y \
            --no-install-recommends "${missing[@]}"
    fi
}

# A deb-src entry for the archive the machine already installs from.
add_source_entry() {
    local binary=/etc/apt/sources.list.d/debian.sources
    local sources=/etc/apt/sources.list.d/velmorath-src.sources
    if apt-cache showsrc "$qt_package" 2>/dev/null | grep -q '^Version:'; then
        return
    fi
    [ -f "$binary" ] || { echo "no $binary to take the archive from" >&2; exit 1; }
    log "adding the source entry $sources"
    sed 's/^Types:.*/Types: deb-src/' "$binary" | sudo_cmd tee "$sources" >/dev/null
    sudo_cmd apt-get update
}

# Debian's source, its own patches applied, then ours (windows/qt-patches).
fetch_sources() {
    mkdir -p "$cache/src"
    if ! ls "$cache/src/${qt_package}"_*.dsc >/dev/null 2>&1 ||
        ! ls "$cache/src/${sodium_package}"_*.dsc >/dev/null 2>&1; then
        add_source_entry
        log "downloading the sources of $qt_package and $sodium_package"
        (cd "$cache/src" && apt-get source --download-only "$qt_package" "$sodium_package")
    fi
    if [ "$(cat "$qt_source/.velmorath-patches" 2>/dev/null)" != "$patch_stamp" ]; then
        log "unpacking Qt and applying our patches"
        rm -rf "$qt_source"
        dpkg-source -x "$cache/src/${qt_package}"_*.dsc "$qt_source" >/dev/null
        for patch in "$root"/windows/qt-patches/*.patch; do
            patch -d "$qt_source" -p1 --quiet <"$patch"
        done
        echo "$patch_stamp" >"$qt_source/.velmorath-patches"
        # Kits and build folders from other patches are stale.
        rm -rf "$cache"/qt-* "$cache"/build/qt-*
    fi
    sodium_source=$cache/src/libsodium
    if [ ! -d "$sodium_source" ]; then
        dpkg-source -x "$cache/src/${sodium_package}"_*.dsc "$sodium_source" >/dev/null
    fi
}

build_qt() {
    local arch=$1
    local prefix=$cache/qt-$arch build=$cache/build/qt-$arch log=$cache/logs/qt-$arch.log
    if [ -f "$prefix/.velmorath-complete" ]; then
        log "Qt for $arch is already built ($prefix)"
        return
    fi
    mkdir -p "$build" "$cache/logs"
    local start=$SECONDS resumed=
    # A configured build folder (configure writes build.ninja last) is an
    # interrupted build: it goes on from there.
    if [ -f "$build/build.ninja" ]; then
        log "resuming the Qt build for $arch (log: $log)"
        echo "== resumed $(date -u)" >>"$log"
        resumed=" (resumed; the earlier runs are in $log)"
    else
        log "building Qt for $arch (log: $log)"
        rm -f "$build/CMakeCache.txt"
        configure_qt "$arch" "$prefix" "$build" >"$log" 2>&1 || {
            tail -n 40 "$log"
            rm -f "$build/CMakeCache.txt" "$build/build.ninja"
            echo "configuring Qt for $arch failed; see $log" >&2
            exit 1
        }
    fi
    (cmake --build "$build" --parallel "$jobs" && cmake --install "$build") >>"$log" 2>&1 || {
        tail -n 40 "$log"
        echo "Qt for $arch failed; see $log" >&2
        exit 1
    }
    echo "$((SECONDS - start)) s$resumed" >"$prefix/.velmorath-complete"
    log "Qt for $arch built in $((SECONDS - start)) s, $(du -sh "$prefix" | cut -f1) installed," \
        "$(du -sh "$build" | cut -f1) build folder"
}

configure_qt() {
    local arch=$1 prefix=$2 build=$3
    # Qt's build folder keeps the toolchain file's path and re-reads it on
    # every resume: a copy in the cache outlives this checkout.
    local toolchain=$cache/toolchains/toolchain-mingw-w64-$arch.cmake
    mkdir -p "$cache/toolchains"
    cp "$root/cmake/toolchain-mingw-w64.cmake" "$root/cmake/toolchain-mingw-w64-$arch.cmake" \
        "$cache/toolchains/"
    # Direct2D stays on: in 6.4 switching it off also drops the DirectWrite
    # font code that the platform plugin and print support still call.
    # Debian's source has no wintab, which tablet events need.
    (cd "$build" && "$qt_source/configure" -prefix "$prefix" \
        -xplatform win32-g++ -static -static-runtime -release \
        -qt-host-path /usr -nomake tests -nomake examples \
        -no-opengl -no-dbus -no-icu -no-zstd -no-feature-sql \
        -no-feature-network -no-feature-testlib -no-feature-concurrent \
        -no-feature-xml -no-feature-vulkan -no-feature-tabletevent \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
        -- -G Ninja -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain")
}

build_sodium() {
    local arch=$1
    local prefix=$cache/sodium-$arch build=$cache/build/sodium-$arch
    [ -f "$prefix/.velmorath-complete" ] && return
    log "building libsodium for $arch (log: $cache/logs/sodium-$arch.log)"
    rm -rf "$build" "$prefix"
    mkdir -p "$cache/build" "$cache/logs"
    cp -a "$sodium_source" "$build"
    (cd "$build" && autoreconf -fi &&
        ./configure --host="$arch-w64-mingw32" --prefix="$prefix" \
            --disable-shared --enable-static --disable-pie &&
        make -j"$jobs" && make install) >"$cache/logs/sodium-$arch.log" 2>&1 || {
        tail -n 40 "$cache/logs/sodium-$arch.log"
        exit 1
    }
    touch "$prefix/.velmorath-complete"
}

# The read-me with the version and what each architecture needs, CR LF.
readme() {
    local arch=$1 bits=64 note=''
    if [ "$arch" = i686 ]; then
        bits=32 note=' (ou de 64 bits, onde os programas de 32 bits também rodam)'
    fi
    sed -e "s/@ARCH@/$arch/g" -e "s/@VERSION@/$(project_version)/g" -e "s/@BITS@/$bits/g" \
        -e "s/@BITS_NOTE@/$note/" "$root/windows/LEIA-ME.txt" | sed 's/$/\r/'
}

build_program() {
    local arch=$1
    local build=$out/build-$arch qt=$cache/qt-$arch sodium=$cache/sodium-$arch
    log "building the program for $arch"
    mkdir -p "$out"
    local launcher=()
    command -v ccache >/dev/null &&
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    PKG_CONFIG_LIBDIR=$sodium/lib/pkgconfig PKG_CONFIG_PATH='' \
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-$arch.cmake" \
        -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$sodium" \
        -DBUILD_TESTING=OFF -DVELMORATH_BUILD_BENCH=OFF "${launcher[@]}" >"$build.configure.log" 2>&1 ||
        { cat "$build.configure.log"; exit 1; }
    cmake --build "$build" --parallel "$jobs" --target velmorath velmorath-password

    local package=$out/velmorath-windows-$arch
    rm -rf "$package" "$package.zip"
    mkdir -p "$package"
    local exe built
    for exe in velmorath velmorath-password; do
        built=$(find "$build" -name "$exe.exe" -not -path '*/CMakeFiles/*' | head -n 1)
        [ -n "$built" ] || { echo "no $exe.exe in $build" >&2; exit 1; }
        "$arch-w64-mingw32-strip" -o "$package/$exe.exe" "$built"
        check_imports "$arch" "$package/$exe.exe"
        check_resources "$package/$exe.exe"
    done
    readme "$arch" >"$package/LEIA-ME.txt"
    (cd "$out" && zip -qr "velmorath-windows-$arch.zip" "velmorath-windows-$arch")
    log "$out/velmorath-windows-$arch.zip: velmorath.exe $(du -h "$package/velmorath.exe" | cut -f1)"
    local msi=$out/velmorath-$(project_version)-$arch.msi
    bash "$root/scripts/windows-installer.sh" "$arch" "$package" "$build/velmorath.ico" \
        "$(project_version)" "$msi"
    log "$msi: the installer, $(du -h "$msi" | cut -f1)"
}

# The kits are ready when each one is complete and built with our patches.
kits_ready() {
    [ "$(cat "$qt_source/.velmorath-patches" 2>/dev/null)" = "$patch_stamp" ] || return 1
    local arch
    for arch in $arches; do
        [ -f "$cache/qt-$arch/.velmorath-complete" ] &&
            [ -f "$cache/sodium-$arch/.velmorath-complete" ] || return 1
    done
}

install_tools
mkdir -p "$cache"
qt_source=$cache/src/qtbase
patch_stamp=$(cat "$root"/windows/qt-patches/*.patch | sha256sum | cut -c1-16)
if ! kits_ready && [ "$program_only" = 1 ]; then
    echo "the kits for $arches in $cache are missing or were built with other Qt patches;" \
        "scripts/windows-build.sh --kits builds them" >&2
    exit 77
elif ! kits_ready; then
    # One kit build at a time: a second one would start over the first one's
    # Qt build. A program build on ready kits needs no lock.
    exec 9>"$cache/.lock"
    flock -n 9 || { echo "another windows-build.sh is building the kits in $cache" >&2; exit 1; }
    fetch_sources
    for arch in $arches; do
        build_sodium "$arch"
        build_qt "$arch"
    done
fi
[ "$kits_only" = 1 ] && exit 0
for arch in $arches; do
    build_program "$arch"
done
log "done in ${SECONDS}s"
