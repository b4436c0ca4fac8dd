#!/usr/bin/env bash
# Checks the direction of the includes between the folders of src/, one library each (the layers
# are drawn in docs/architecture.md):
#   core  <-  archive, contents, search, movie, skin_format  <-  viewer, widgets, skin
#         <-  main_window, help_window, splash (with window_set)  <-  app
#   core  <-  archive, contents, search  <-  content_tool
# A folder may include its own headers and those of the folders listed for it, nothing above or
# beside it. Whether a folder may include another is told by the folders alone.
set -euo pipefail
cd "$(dirname "$0")/../src"

windows="core archive contents search movie skin_format widgets viewer skin window_set main_window help_window splash"
allowed() {
    case "$1" in
    core) echo "core" ;;
    archive) echo "core archive" ;;
    contents | search | movie | skin_format) echo "core $1" ;;
    window_set) echo "window_set" ;;
    widgets) echo "core contents search widgets" ;;
    viewer) echo "core archive viewer" ;;
    skin) echo "core skin_format skin" ;;
    main_window | help_window | splash) echo "$windows" ;;
    app) echo "$windows app" ;;
    content_tool) echo "core archive contents search content_tool" ;;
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
        fi
    done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
    # A window definition names the headers of its custom widgets.
    while IFS=: read -r file line text; do
        target=$(sed -E 's/.*<header>([^<]*)<\/header>.*/\1/' <<<"$text")
        if ! grep -qw -- "${target%%/*}" <<<"$ok"; then
            echo "src/$file:$line: $dir may not include \"$target\""
            status=1
        fi
    done < <(grep -rn --include='*.ui' '<header>' "$dir" || true)
done
[ "$status" -eq 0 ] && echo "layers: every include goes down"
exit "$status"
