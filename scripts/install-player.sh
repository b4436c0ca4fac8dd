#!/usr/bin/env bash
# Installs the movie player's pinned npm packages (third_party/ruffle) from their lock file.
# Does nothing when the installed packages already match the lock file, so builds stay offline.
set -euo pipefail
folder=$(cd "$(dirname "$0")/../third_party/ruffle" && pwd)
stamp="$folder/node_modules/.installed-lock.sha256"
want=$(sha256sum "$folder/package-lock.json" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$folder/node_modules/@ruffle-rs/ruffle/ruffle.js" ]; then
    exit 0
fi
if ! command -v npm >/dev/null; then
    echo "install-player: npm is missing; run scripts/install-deps.sh" >&2
    exit 1
fi
echo "Installing the movie player's npm packages"
(cd "$folder" && timeout 600 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
echo "$want" >"$stamp"
