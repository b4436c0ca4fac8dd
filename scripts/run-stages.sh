#!/usr/bin/env bash
# Runs the stages of a long job one after another and prints how long each took, also when one
# fails: the stages after a failed one do not run, and the exit status is the failed stage's.
# Usage: run-stages.sh NAME COMMAND [NAME COMMAND ...]   (each COMMAND is one shell command line)
set -uo pipefail
if [ $(($# % 2)) -ne 0 ] || [ $# -eq 0 ]; then
    echo "usage: run-stages.sh NAME COMMAND [NAME COMMAND ...]" >&2
    exit 2
fi
names=()
commands=()
while [ $# -gt 0 ]; do
    names+=("$1")
    commands+=("$2")
    shift 2
done

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

results=()
seconds=()
status=0
started=$SECONDS
for i in "${!names[@]}"; do
    if [ "$status" -ne 0 ]; then
        results+=("not run")
        seconds+=("")
        continue
    fi
    echo "==== ${names[$i]}"
    begin=$SECONDS
    bash -c "${commands[$i]}"
    stage_status=$?
    seconds+=($((SECONDS - begin)))
    if [ "$stage_status" -eq 0 ]; then
        results+=("ok")
    else
        results+=("FAILED (exit status $stage_status)")
        status=$stage_status
    fi
done

echo
echo "Time of each stage ($(nproc) cores):"
for i in "${!names[@]}"; do
    time=
    [ -z "${seconds[$i]}" ] || time=$(clock "${seconds[$i]}")
    printf '  %-28s %7s  %s\n' "${names[$i]}" "$time" "${results[$i]}"
done
printf '  %-28s %7s\n' "total" "$(clock $((SECONDS - started)))"
exit "$status"
