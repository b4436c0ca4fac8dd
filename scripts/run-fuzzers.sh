#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time each.
# Usage: run-fuzzers.sh <build-dir> <seconds-per-target>
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
shopt -s nullglob
for fuzzer in "$build"/fuzz-bin/*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    work=$(mktemp -d)
    corpus=()
    [ -d "$root/fuzz/corpus/$name" ] && corpus=("$root/fuzz/corpus/$name")
    echo "== $name: ${seconds}s"
    log="$work.log"
    if ! (cd "$work" && "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 "$work" "${corpus[@]}" >"$log" 2>&1); then
        status=1
        tail -n 60 "$log"
    else
        tail -n 3 "$log"
    fi
    rm -f "$log"
    rm -rf "$work"
done
exit $status
