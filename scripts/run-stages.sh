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

# Sets children_cpu to the processor time (user and system, in seconds) of the commands this
# script has run so far: beside the wall-clock time it shows how many cores a stage kept busy.
# `times` has to run in this shell (in a subshell it starts from zero), so its answer goes
# through a file.
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
read_children_cpu() {
    times >"$cpu_file"
    children_cpu=$(tail -n 1 "$cpu_file" |
        awk '{ for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } } END { printf "%d", s }')
}

results=()
seconds=()
cpu=()
status=0
started=$SECONDS
for i in "${!names[@]}"; do
    if [ "$status" -ne 0 ]; then
        results+=("not run")
        seconds+=("")
        cpu+=("")
        continue
    fi
    echo "==== ${names[$i]}"
    begin=$SECONDS
    read_children_cpu
    cpu_begin=$children_cpu
    bash -c "${commands[$i]}"
    stage_status=$?
    seconds+=($((SECONDS - begin)))
    read_children_cpu
    cpu+=($((children_cpu - cpu_begin)))
    if [ "$stage_status" -eq 0 ]; then
        results+=("ok")
    else
        results+=("FAILED (exit status $stage_status)")
        status=$stage_status
    fi
done

echo
echo "Time of each stage on $(nproc) cores (min:s; processor: user and system time of all its processes):"
printf '  %-28s %7s %10s\n' "stage" "time" "processor"
for i in "${!names[@]}"; do
    time=
    processor=
    [ -z "${seconds[$i]}" ] || time=$(clock "${seconds[$i]}")
    [ -z "${cpu[$i]}" ] || processor=$(clock "${cpu[$i]}")
    printf '  %-28s %7s %10s  %s\n' "${names[$i]}" "$time" "$processor" "${results[$i]}"
done
read_children_cpu
printf '  %-28s %7s %10s\n' "total" "$(clock $((SECONDS - started)))" "$(clock "$children_cpu")"
exit "$status"
