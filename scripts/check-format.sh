#!/usr/bin/env bash
# Checks that every C++ source and header of ours is formatted as the
# repository's .clang-format says; lists the files that are not and exits
# non-zero. Fix them with: clang-format -i FILE...
#
#   scripts/check-format.sh
#
# CLANG_FORMAT names another clang-format; the one installed is used otherwise
# (installed with apt-get when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang-format
fi

# The files git knows, so that build folders and stray copies stay out.
mapfile -t files < <(git ls-files -- 'src/*' 'tests/*' 'bench/*' 'tools/*' 'windows/*' |
    grep -E '\.(cpp|h)$')
if [[ ${#files[@]} -eq 0 ]]; then
    echo "check-format: no sources found" >&2
    exit 1
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$clang_format" --dry-run --Werror "${files[@]}" 2>"$report"; then
    # One line per file; clang-format's own report names each difference.
    grep -E '^[^ ].*: error:' "$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2 ||
        cat "$report" >&2
    echo "check-format: fix with clang-format -i on the files above" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"
