#!/usr/bin/env bash
# Runs every benchmark program of a build (bench-bin/bench_*); each prints its own figures. The
# other files there are their helpers: the floor programs bench_startup starts, the player links.
set -euo pipefail
build=$1
shopt -s nullglob
for bench in "$build"/bench-bin/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
