#!/usr/bin/env bash
# Runs clang-tidy 14 with .clang-tidy over every C++ file of the repository that the default build
# compiles, several files at a time. clang-tidy reads the build's compile commands and its
# generated headers (ui_*.h), so this runs after a build; generated sources (moc, rcc) are not
# in the repository and so are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: $build/compile_commands.json is missing: build first (make build)"
    exit 1
fi
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The files both in the repository and in the compile commands, and a copy of those commands
# without gcc's precompiled headers (clang reads no gcc header, and each file is checked with the
# includes it has itself).
mkdir "$logs/commands"
mapfile -t files < <(python3 - "$build/compile_commands.json" "$logs/commands/compile_commands.json" <<'PY'
import json, os, shlex, subprocess, sys
tracked = set(subprocess.run(['git', 'ls-files', '-z', '*.cpp'], check=True, capture_output=True)
              .stdout.decode().split('\0'))
root = os.getcwd()
entries = json.load(open(sys.argv[1]))
for e in entries:
    args, kept = shlex.split(e['command']), []
    while args:
        arg = args.pop(0)
        if arg == '-Winvalid-pch':
            continue
        if arg == '-include' and args and args[0].endswith('/cmake_pch.hxx'):
            args.pop(0)
            continue
        kept.append(arg)
    del e['command']
    e['arguments'] = kept
json.dump(entries, open(sys.argv[2], 'w'), indent=1)
compiled = {os.path.relpath(os.path.join(e['directory'], e['file']), root) for e in entries}
print('\n'.join(sorted(tracked & compiled)))
PY
)

status=0
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
    'clang-tidy-14 -p "$1/commands" --quiet "$2" >"$1/$(echo "$2" | tr / _).log" 2>&1' _ "$logs" {} ||
    status=1
if [ "$status" -ne 0 ]; then
    grep -hE '^[^ ].*: (error|warning): ' "$logs"/*.log | sed "s|^$(pwd)/||" | sort -u
    echo "tidy: findings above (checks and the reasons some are off: .clang-tidy)"
    exit 1
fi
echo "tidy: clean (${#files[@]} files)"
