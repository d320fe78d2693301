#!/bin/sh
# Draws the pictures of the README and docs/ again on a virtual X server:
#   tools/screenshots/take-screenshots.sh [build folder] [picture folder]
# (by default build/ and docs/ of the checkout). The high-density picture
# needs a scale factor set before the program starts: a run of its own.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$checkout/build}" && pwd)
pictures=${2:-$checkout/docs}
mkdir -p "$pictures"
pictures=$(cd "$pictures" && pwd)
tool="$build/tools/screenshots/velmorath-screenshots"
if [ ! -x "$tool" ]; then
    echo "no $tool: build the target velmorath-screenshots first" >&2
    exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
draw() {
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 HOME="$home" "$tool" "$@"
}
draw "$pictures" main-window formatting about-window password-window
draw --double-density "$pictures" main-window-2x
