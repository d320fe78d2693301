#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests on a private X server.
#
#   scripts/test.sh [--werror] [--sanitize] [ctest options...]
#
#   --werror    compiler warnings are errors (as CI builds)
#   --sanitize  build with AddressSanitizer and UndefinedBehaviorSanitizer,
#               without benchmarks, into build-sanitize/, and run the tests
#               but the Windows ones there
# The build goes to build/ (or $VELMORATH_BUILD_DIR); ctest's options choose
# tests, e.g. `scripts/test.sh -L fast` or `scripts/test.sh -R textarea`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORATH_BUILD_DIR:-$root/build}
werror=OFF sanitize=OFF
while [[ $# -gt 0 ]]; do
    case "$1" in
    --werror) werror=ON ;;
    --sanitize) sanitize=ON ;;
    *) break ;;
    esac
    shift
done
configure=(-DBUILD_TESTING=ON -DVELMORATH_WERROR=$werror -DVELMORATH_SANITIZE=$sanitize)
select=()
if [[ $sanitize == ON ]]; then
    build=${VELMORATH_BUILD_DIR:-$root/build-sanitize}
    # -O1 as the sanitizers advise: readable stacks, quicker to build.
    configure+=(-DVELMORATH_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG")
    # The Windows services are cross-built with MinGW, uninstrumented.
    select=(-LE windows)
fi
"$root/scripts/install-deps.sh" test
VELMORATH_BUILD_DIR=$build "$root/scripts/build.sh" "${configure[@]}"
cd "$build"
# Each test gets a fresh home so that settings and files of the user stay out.
HOME=$(mktemp -d)
export HOME
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
trap 'rm -rf "$HOME"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure "${select[@]}" "$@"
