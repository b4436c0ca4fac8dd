#!/usr/bin/env bash
# Runs the whole CTest suite of a build folder a number of times on a given set of CPUs, as
# `make test` runs it (under scripts/with-xvfb.sh, two tests at a time), and lists each test that
# failed at least once, with how many times. Exits with status 1 when any test failed.
#
#   scripts/repeat-tests.sh <build folder> <runs> <CPUs, as taskset -c takes them> [ctest options...]
#   scripts/repeat-tests.sh build/default 5 0,1
#
# Each run's whole output is kept in a log folder (REPEAT_LOG_DIR, or a new folder under /tmp),
# whose name is printed first.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 <build folder> <runs> <CPUs> [ctest options...]" >&2
    exit 2
fi
build=$1
runs=$2
cpus=$3
shift 3
case $runs in
'' | *[!0-9]* | 0)
    echo "repeat-tests: the number of runs must be a whole number above 0, not '$runs'" >&2
    exit 2
    ;;
esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "repeat-tests: $build is no configured build folder (no CTestTestfile.cmake)" >&2
    exit 2
fi
if ! taskset -c "$cpus" true 2>/dev/null; then
    echo "repeat-tests: cannot run on CPUs '$cpus'" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
logs=${REPEAT_LOG_DIR:-$(mktemp -d /tmp/repeat-tests.XXXXXX)}
mkdir -p "$logs"
echo "repeat-tests: $runs runs of $build on CPUs $cpus; logs in $logs"

declare -A failures=()
for run in $(seq 1 "$runs"); do
    log="$logs/run-$run.log"
    started=$(date +%s)
    status=0
    taskset -c "$cpus" "$here/with-xvfb.sh" \
        ctest --test-dir "$build" -j 2 --output-on-failure --no-tests=error "$@" >"$log" 2>&1 || status=$?
    seconds=$(($(date +%s) - started))
    # ctest lists the failed tests after "The following tests FAILED:", one per line:
    #   "<tab> 12 - tst_reader (Failed)"
    failed=$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*)$/\1/p' "$log")
    summary=$(grep -E '^[0-9]+% tests passed' "$log" || true)
    echo "run $run: ${summary:-no ctest summary (status $status)} in ${seconds} s"
    if [ -z "$failed" ] && [ "$status" -ne 0 ]; then
        # ctest itself failed (no tests found, the X server did not start, ...).
        failed="ctest-exit-status-$status"
    fi
    for test in $failed; do
        failures[$test]=$((${failures[$test]:-0} + 1))
        echo "  failed: $test"
    done
done

if [ ${#failures[@]} -eq 0 ]; then
    echo "repeat-tests: no test failed in $runs runs"
    exit 0
fi
echo "repeat-tests: tests that failed at least once in $runs runs:"
for test in $(printf '%s\n' "${!failures[@]}" | sort); do
    echo "  $test: ${failures[$test]} of $runs"
done
exit 1
