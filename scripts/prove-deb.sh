#!/usr/bin/env bash
# Proves that the Debian package installs and runs on a clean Debian 12: makes a scratch root
# with debootstrap (from Debian's packages), installs the package there with
# `apt install ./handbook_*.deb`, copies the sample handbook into the content folder the menu
# entry names, starts the program exactly as the menu entry does (its Exec in its Path) under
# an Xvfb inside the root, and checks that the main window is mapped and shows the start page.
#
#   scripts/prove-deb.sh PACKAGE_FOLDER_OR_DEB [SCREENSHOT.png]
#
# Slow (a few minutes: it downloads a minimal Debian and Qt WebEngine), needs root and network
# access to the Debian mirror; not part of `make test`. The scratch root lives under /tmp and
# is removed afterwards (KEEP_ROOT=1 keeps it). The debootstrap download is cached in
# $HANDBOOK_PROOF_CACHE (default /tmp/handbook-proof-cache) for the next run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
sample="$repo/sample"
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
cache=${HANDBOOK_PROOF_CACHE:-/tmp/handbook-proof-cache}
title='Электронный справочник "Самбрен"'
page_background=FCF9F0 # the sample start page's background colour

[ $# -ge 1 ] || { echo "usage: $0 PACKAGE_FOLDER_OR_DEB [SCREENSHOT.png]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "prove-deb: needs root (debootstrap, chroot)" >&2; exit 2; }
deb=$1
[ -d "$deb" ] && deb=$(ls -1 "$deb"/handbook_*.deb | tail -n 1)
deb=$(readlink -f "$deb")
screenshot=$(readlink -f "${2:-/tmp/handbook-deb-proof.png}")
[ -f "$deb" ] || { echo "prove-deb: no package at $1" >&2; exit 2; }

# Every mount below lives in a private mount namespace and goes away with this script.
if [ -z "${HANDBOOK_PROOF_NAMESPACE:-}" ]; then
    exec unshare --mount --propagation private env HANDBOOK_PROOF_NAMESPACE=1 "$0" "$deb" "$screenshot"
fi

root=$(mktemp -d /tmp/handbook-deb-root.XXXXXX)
chmod 755 "$root" # apt's download user must reach the root's folders
runner_pid=
cleanup() {
    if [ -n "$runner_pid" ]; then
        kill "$runner_pid" 2>/dev/null || true
        wait "$runner_pid" 2>/dev/null || true
    fi
    umount -l "$root/dev/shm" "$root/proc" 2>/dev/null || true
    if [ "${KEEP_ROOT:-0}" = 1 ]; then echo "prove-deb: scratch root kept at $root"; else rm -rf "$root"; fi
}
trap cleanup EXIT
step() { printf '\n== %s (%ss)\n' "$1" "$SECONDS"; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

step "debootstrap bookworm (minbase) into $root"
mkdir -p "$cache"
tarball="$cache/bookworm-minbase.tgz"
if [ ! -s "$tarball" ]; then
    timeout 1200 debootstrap --variant=minbase --make-tarball="$tarball.part" bookworm "$root/.dl" "$mirror"
    mv "$tarball.part" "$tarball"
    rm -rf "$root/.dl"
fi
timeout 1200 debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$root" "$mirror" \
    > "$root.debootstrap.log" 2>&1 || { tail -20 "$root.debootstrap.log"; exit 1; }
rm -f "$root.debootstrap.log"

mount -t proc proc "$root/proc"
mkdir -p "$root/dev/shm" && mount -t tmpfs -o mode=1777 shm "$root/dev/shm" # the web engine's shared memory
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d" && chmod +x "$root/usr/sbin/policy-rc.d"
cat > "$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES

step "apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive timeout 1800 apt-get install -y -q "/tmp/$(basename "$deb")" \
    > "$root/tmp/apt.log" 2>&1 || { tail -30 "$root/tmp/apt.log"; exit 1; }
grep -E '^(Need to get|After this operation|[0-9]+ upgraded)' "$root/tmp/apt.log" || true
in_root dpkg-query -W -f='installed: ${Package} ${Version}\n' handbook

# The X server and the window lister are the proof's own tools, installed after the package so
# that the package's dependencies alone had to carry the program.
step "tools of the proof: xvfb, x11-utils"
in_root env DEBIAN_FRONTEND=noninteractive timeout 900 apt-get install -y -q --no-install-recommends \
    xvfb x11-utils > "$root/tmp/apt-tools.log" 2>&1 || { tail -30 "$root/tmp/apt-tools.log"; exit 1; }

entry="$root/usr/share/applications/handbook.desktop"
[ -f "$entry" ] || { echo "prove-deb: the package installed no menu entry" >&2; exit 1; }
exec_line=$(sed -n 's/^Exec=//p' "$entry")
content=$(sed -n 's/^Path=//p' "$entry")
program=${exec_line//\"/}
echo "menu entry: Exec=$exec_line Path=$content"
mkdir -p "$root$content" && cp -r "$sample"/. "$root$content"/

# The content tool beside the program checks the content folder as the program reads it.
if [ -x "$root$(dirname "$program")/handbook-content" ]; then
    step "handbook-content check $content"
    in_root sh -c "cd '$content' && '$(dirname "$program")/handbook-content' check" | tail -n 1 ||
        { echo "FAIL: the content tool found errors in the sample"; exit 1; }
fi

# A display free on this machine (the X server's abstract socket is shared with the host).
for n in $(seq 150 199); do
    grep -q "X11-unix/X$n\$" /proc/net/unix || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
done

step "start the program from its menu entry under Xvfb :$display"
cat > "$root/tmp/run-program.sh" <<RUN
#!/bin/sh
mkdir -p /tmp/fb
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp -fbdir /tmp/fb >/tmp/xvfb.log 2>&1 &
xvfb=\$!
trap 'kill \$program \$xvfb 2>/dev/null; exit 0' TERM INT
for i in \$(seq 1 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
cd "$content"
DISPLAY=:$display "$program" >/tmp/program.log 2>&1 &
program=\$!
wait \$program
echo "program ended: \$?" >>/tmp/program.log
kill \$xvfb
RUN
chmod +x "$root/tmp/run-program.sh"
in_root /tmp/run-program.sh &
runner_pid=$!

window=
for _ in $(seq 1 90); do
    sleep 1
    info=$(in_root env DISPLAY=":$display" xwininfo -name "$title" 2>/dev/null || true)
    if grep -q 'Map State: IsViewable' <<<"$info"; then window=$info; break; fi
done
if [ -z "$window" ]; then
    echo "FAIL: no main window within 90 s"; cat "$root/tmp/program.log"; exit 1
fi
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$window")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$window")
w=$(sed -n 's/.*Width: *//p' <<<"$window")
h=$(sed -n 's/.*Height: *//p' <<<"$window")
echo "main window mapped after ${SECONDS}s: ${w}x${h} at $x,$y"

# The start page is shown when the viewer (below the 41-pixel toolbar) is mostly the page's
# own background colour.
shown=
for _ in $(seq 1 60); do
    share=$(python3 "$here/xwd_image.py" share "$root/tmp/fb/Xvfb_screen0" "$x" $((y + 41)) "$w" $((h - 46)) "$page_background")
    if python3 -c "import sys; sys.exit(0 if float('$share') > 0.5 else 1)"; then shown=1; break; fi
    sleep 1
done
python3 "$here/xwd_image.py" png "$root/tmp/fb/Xvfb_screen0" "$x" "$y" "$w" "$h" "$screenshot"
echo "screenshot: $screenshot"
if [ -z "$shown" ]; then
    echo "FAIL: the start page did not show (page colour share $share)"; cat "$root/tmp/program.log"; exit 1
fi
echo "start page shown after ${SECONDS}s (page colour covers $share of the viewer)"
echo "PASS: handbook installs on a clean Debian 12 and runs from its menu entry"
