#!/usr/bin/env bash
# Checks that the program's POSIX calls stay in its platform files: a POSIX header is included
# only by a file named *_unix.cpp, and each such file names its Windows counterpart, so that a
# Windows build knows which files to write and nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
posix='#include <(unistd|fcntl|dirent|pwd|grp|dlfcn|poll|termios|signal|spawn)\.h>|#include <sys/'
status=0
while IFS= read -r file; do
    case "$file" in
        *_unix.cpp) ;;
        *) echo "platform: $file includes a POSIX header outside a *_unix.cpp file"; status=1 ;;
    esac
done < <(git ls-files 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' | xargs grep -lE "$posix" || true)
while IFS= read -r file; do
    grep -qE 'Windows counterpart: |[a-z_]+_win(dows)?\.cpp' "$file" ||
        { echo "platform: $file does not name its Windows counterpart"; status=1; }
done < <(git ls-files 'src/*_unix.cpp' 'tools/*_unix.cpp')
[ $status -eq 0 ] && echo "platform: POSIX calls only in *_unix.cpp files, each with its Windows counterpart named"
exit $status
