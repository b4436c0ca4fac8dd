#!/usr/bin/env bash
# The docs' screenshots, each under a private Xvfb: the skinned main and help windows, the same
# without a skin, the main window over a whole 1024x600 screen, and the main window at scale
# factor 2; then pngquant (a palette of up to 256 colours, no visible loss) and optipng make the
# files small.
#
#   scripts/screenshots.sh BUILD_DIR OUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shots=$(readlink -f "$1")/screenshots
out=$2
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
run() { "$here/with-xvfb.sh" "$@"; }

run "$shots/handbook_screenshots" "$out"
run "$shots/plain/handbook_screenshots" "$out" --name-suffix -plain
XVFB_SCREEN=1024x600x24 run "$shots/handbook_screenshots" "$out" --name-suffix -1024x600 --main-only --fill-screen
XVFB_SCREEN=2560x1600x24 QT_SCALE_FACTOR=2 run "$shots/handbook_screenshots" "$out" --name-suffix -scale2 --main-only
for png in "$out"/main-window*.png "$out"/help-window*.png; do
    pngquant --quality 75-95 --speed 1 --strip --force --skip-if-larger --output "$png" "$png" || true
done
optipng -quiet -o2 -strip all "$out"/main-window*.png "$out"/help-window*.png
ls -l "$out"/main-window*.png "$out"/help-window*.png
