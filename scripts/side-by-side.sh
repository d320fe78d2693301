#!/usr/bin/env bash
# Runs the random side-by-side test of the text area against Qt's own
# QTextEdit for many seeds, by hand (CI runs a few fixed ones).
#   scripts/side-by-side.sh [seeds] [steps per seed] [text kind]
#   scripts/side-by-side.sh 1-200
#   scripts/side-by-side.sh 50 400 "huge line"
# Seeds are a range (1-200), a list (4,9,17) or a count (50 = 1-50). A
# failing run names a folder with replay.txt; run that file again with
#   VELMORATH_SIDE_REPLAY=path/replay.txt scripts/side-by-side.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORATH_BUILD_DIR:-$root/build}
[ -f "$build/CMakeCache.txt" ] || "$root/scripts/build.sh"
cmake --build "$build" --target tst_sidebyside --parallel "$(nproc)"
export VELMORATH_SIDE_SEEDS=${1:-${VELMORATH_SIDE_SEEDS:-1-20}}
[ -n "${2:-}" ] && export VELMORATH_SIDE_OPS=$2
[ -n "${3:-}" ] && export VELMORATH_SIDE_KINDS=$3
cd "$build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    ./tests/tst_sidebyside -maxwarnings 0
