#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted by .clang-format (clang-format 14).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format-14 --dry-run --Werror "${files[@]}" 2>/tmp/handbook-format.$$; then
    grep -E '^[^ ].*: (error|warning):' /tmp/handbook-format.$$ | sed 's/: error: code should be clang-formatted.*//' | sort -u
    rm -f /tmp/handbook-format.$$
    echo "format: run  git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i"
    exit 1
fi
rm -f /tmp/handbook-format.$$
echo "format: clean"
