#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time each, side by side: as many at
# once as JOBS (by default one per core). Each starts from its seed corpus in fuzz/corpus/<name>,
# when that folder exists, and runs every input of it before it mutates them.
# Usage: run-fuzzers.sh <build-dir> <seconds-per-target> [jobs]
set -euo pipefail
build=$(cd "$1" && pwd) # each fuzzer runs from its own work folder
seconds=${2:-30}
jobs=${3:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An input that makes a fuzzer fail is kept here, named after the fuzzer.
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

# One fuzzer in its own folder; its output goes to <name>.log, its exit status to <name>.status.
run_one() {
    local fuzzer=$1 name
    name=$(basename "$fuzzer")
    local folder="$work/$name"
    mkdir "$folder" "$folder/found"
    local corpus=()
    [ -d "$root/fuzz/corpus/$name" ] && corpus=("$root/fuzz/corpus/$name")
    local status=0
    (cd "$folder" && "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -artifact_prefix="$artifacts/$name-" "$folder/found" "${corpus[@]}" >"$work/$name.log" 2>&1) ||
        status=$?
    echo "$status" >"$work/$name.status"
}

shopt -s nullglob
names=()
for fuzzer in "$build"/fuzz-bin/*; do
    [ -x "$fuzzer" ] || continue
    names+=("$(basename "$fuzzer")")
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    run_one "$fuzzer" &
done
wait

echo "fuzzers: ${#names[@]}, ${seconds}s each, $jobs at a time"
status=0
for name in "${names[@]}"; do
    if [ "$(cat "$work/$name.status")" -ne 0 ]; then
        status=1
        echo "== $name: FAILED"
        tail -n 60 "$work/$name.log"
    else
        # What libFuzzer says of the corpus it started from and of the whole run.
        echo "== $name: $(grep -m1 -E '^#[0-9]+[[:space:]]+INITED' "$work/$name.log" | tr -s ' \t' ' ')"
        echo "   $(grep -m1 '^Done' "$work/$name.log")"
    fi
done
exit $status
