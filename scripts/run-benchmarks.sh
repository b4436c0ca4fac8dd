#!/usr/bin/env bash
# Runs every benchmark program of a build; each prints its own figures.
set -euo pipefail
build=$1
shopt -s nullglob
for bench in "$build"/bench-bin/*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
