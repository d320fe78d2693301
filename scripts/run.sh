#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run
"$root/scripts/build.sh" -DBUILD_TESTING=OFF
exec "${VELMORATH_BUILD_DIR:-$root/build}/src/velmorath"
