#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on a private X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORATH_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
# Each test gets a fresh home so that settings and files of the user stay out.
HOME=$(mktemp -d)
export HOME
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
trap 'rm -rf "$HOME"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure "$@"
