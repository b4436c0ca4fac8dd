#!/usr/bin/env bash
# Makes the snapshot of the sample movie's first frame that the program ships
# (src/splash/player/snapshots), so that even its very first start shows the movie at once. Run
# it after the player, its page, the sample movie or the program's version changed (a test says
# so): it starts the built program once with an empty cache folder, under a private X display
# of scale 1, lets the player draw and keep its first frame there, and copies that snapshot in
# place of the old one.
#   scripts/make-movie-snapshot.sh [build folder, build/default unless given]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
program=$build/program/handbook
target=$root/src/splash/player/snapshots
[ -x "$program" ] || { echo "make-movie-snapshot: no program at $program; build it first" >&2; exit 1; }

cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
# The shipped snapshot the build laid out would be shown in place of the player's frame.
rm -rf "$build/program/player/snapshots"
(
    cd "$root/sample"
    XDG_CACHE_HOME=$cache timeout 60 "$root/scripts/with-xvfb.sh" bash -c '
        "$1" >/dev/null 2>&1 &
        program=$!
        for _ in $(seq 1 500); do
            [ -n "$(find "$2" -name "movie-*.png" -size +0)" ] && break
            sleep 0.1
        done
        kill "$program"
        wait "$program" || true
    ' - "$program" "$cache"
)
made=$(find "$cache" -name 'movie-*.png' | head -n 1)
[ -n "$made" ] || { echo "make-movie-snapshot: the player kept no first frame within 50 s" >&2; exit 1; }
mkdir -p "$target"
rm -f "$target"/movie-*.png
cp "$made" "$target/"
echo "shipped: $target/$(basename "$made")"
echo "rebuild to lay it out in the program folder"
