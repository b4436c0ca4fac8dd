#!/usr/bin/env bash
# Checks the direction of the includes between the folders of src/:
#   core  <-  archive  <-  viewer, search, contents, skin  <-  main_window, help_window, splash  <-  app
#                      <-  content_tool
# A folder may include its own headers and those of the layers below it, nothing above or beside
# it in the middle layer. The window references (core/window_set.h) are for the windows and the
# app only. The content tool is a program of its own without windows or a web engine.
set -euo pipefail
cd "$(dirname "$0")/../src"

allowed() {
    case "$1" in
    core) echo "core" ;;
    archive) echo "core archive" ;;
    viewer) echo "core archive viewer" ;;
    search | contents | skin) echo "core $1" ;;
    main_window | help_window | splash) echo "core archive viewer search contents skin main_window help_window splash" ;;
    app) echo "core archive viewer search contents skin main_window help_window splash app" ;;
    content_tool) echo "core archive search contents content_tool" ;;
    *) echo "" ;;
    esac
}

status=0
for dir in */; do
    dir=${dir%/}
    ok=$(allowed "$dir")
    if [ -z "$ok" ]; then
        echo "src/$dir: a folder the layer check does not know; add it to scripts/check-layers.sh"
        status=1
        continue
    fi
    while IFS=: read -r file line text; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
        folder=${target%%/*}
        [ "$folder" = "$target" ] && {
            # ui_*.h files are generated beside the window that owns them.
            case "$target" in ui_*.h) continue ;; esac
            echo "src/$file:$line: include \"$target\" without its folder"
            status=1
            continue
        }
        if ! grep -qw -- "$folder" <<<"$ok"; then
            echo "src/$file:$line: $dir may not include \"$target\""
            status=1
        elif [ "$target" = core/window_set.h ] && ! grep -qw -- "$dir" <<<"main_window help_window splash app core"; then
            echo "src/$file:$line: only the windows and the app may use the window references"
            status=1
        fi
    done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
done
[ "$status" -eq 0 ] && echo "layers: every include goes down"
exit "$status"
