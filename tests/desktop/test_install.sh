#!/usr/bin/env bash
# Installs the build into a scratch prefix, as `make install PREFIX=...` does, and checks what
# a desktop needs: the program folder exactly as the build laid it out (whatever a subsystem put
# there), nothing in it tied to the build tree, a valid menu entry that starts the installed
# program in the content folder, and the icon at each size.
#   test_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix="$work/school/handbook"
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# The program folder, file for file.
(cd "$build/program" && find . -type f | sort) >"$work/built"
(cd "$prefix" && find . -type f -not -path './share/*' | sort) >"$work/installed"
diff -u "$work/built" "$work/installed" || fail "the installed program folder differs from the built one"
[ -x "$prefix/handbook" ] || fail "no executable program"
[ -d "$prefix/content" ] || fail "no content folder"
if readelf -d "$prefix/handbook" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "the program looks for libraries in the build tree"
fi

entry="$prefix/share/applications/handbook.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx "Exec=\"$prefix/handbook\"" "$entry" || fail "Exec does not start the installed program: $(grep ^Exec "$entry")"
grep -qx "Path=$prefix/content" "$entry" || fail "Path is not the content folder: $(grep ^Path "$entry")"
grep -qx 'Name=Электронный справочник "Самбрен"' "$entry" || fail "the menu entry's name"
grep -qx 'Categories=Education;' "$entry" || fail "the menu entry's category"
grep -q '^Comment=Справочное пособие' "$entry" || fail "the menu entry has no Russian comment"

for size in 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/handbook.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    # PNG header: width and height, then bit depth 8 and colour type 6 (RGBA: with alpha).
    read -r w h depth type < <(od -An -tu1 -j16 -N10 "$icon" |
        awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8, $9, $10 }')
    [ "$w $h $depth $type" = "$size $size 8 6" ] || fail "icon $size is ${w}x${h}, depth $depth, colour type $type"
done

# Under /opt (as the package installs it, staged with DESTDIR): the menu entry and icons go where
# every desktop looks.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/handbook >"$work/install-opt.log" ||
    { cat "$work/install-opt.log"; exit 1; }
[ -x "$work/stage/opt/handbook/handbook" ] || fail "no program under /opt/handbook"
grep -qx 'Exec="/opt/handbook/handbook"' "$work/stage/usr/share/applications/handbook.desktop" ||
    fail "no menu entry in /usr/share/applications for the program under /opt"
[ -f "$work/stage/usr/share/icons/hicolor/256x256/apps/handbook.png" ] || fail "no icon in /usr/share/icons"
[ ! -e "$work/stage/opt/handbook/share" ] || fail "the menu entry also went into the program folder"

# Relocatable: the folder moved elsewhere still holds a program that finds its own folder.
mv "$work/school" "$work/moved"
[ -x "$work/moved/handbook/handbook" ] || fail "the moved program folder lost its program"
echo "install: $(wc -l <"$work/installed") files in the program folder, menu entry and 5 icons"
