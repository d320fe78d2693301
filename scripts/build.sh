#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VELMORATH_BUILD_DIR).
# Arguments are passed to CMake's configure step, e.g.
#   scripts/build.sh -DBUILD_TESTING=OFF -DVELMORATH_WERROR=ON
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORATH_BUILD_DIR:-$root/build}
launcher=()
# A compiler cache, where one is installed, makes rebuilds in other checkouts cheap.
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
