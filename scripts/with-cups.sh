#!/usr/bin/env bash
# with-cups.sh COMMAND...: runs COMMAND beside a private CUPS scheduler of its own, on a socket in
# a fresh folder, and stops the scheduler afterwards. The command sees that scheduler alone
# (CUPS_SERVER), never the machine's printers. The scheduler has one queue, "handbook-test", its
# default: the standard PDF filters (copies, page ranges) and a backend that writes each job as
# a file into HANDBOOK_PRINT_OUT, job-<id>.pdf, with the job's options beside it in
# job-<id>.options. HANDBOOK_PRINT_QUEUE names the queue.
# Works as root (the filters run as the scheduler's user lp, the backend as root) and as an
# ordinary user (everything runs as that user). KEEP_CUPS_WORK=1 keeps the folder, for its logs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd" ] || { echo "with-cups: cupsd is not installed (Debian package cups)" >&2; exit 1; }
system_bin=/usr/lib/cups
timeout_seconds=${CUPS_TIMEOUT:-20}

work=$(mktemp -d)
cupsd_pid=
cleanup() {
    [ -z "${KEEP_CUPS_WORK:-}" ] || { echo "kept $work" >&2; return; }
    [ -z "$cupsd_pid" ] || kill "$cupsd_pid" 2>/dev/null || true
    [ -z "$cupsd_pid" ] || wait "$cupsd_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The scheduler's user (lp, as root) walks into the folder; nothing in it is writable by others.
chmod 755 "$work"
mkdir -p "$work/conf/ppd" "$work/bin/backend" "$work/cache" "$work/state" "$work/log" "$work/spool/tmp" "$work/out"

if [ "$(id -u)" -eq 0 ]; then
    run_user=lp
    run_group=lp
    # The filters write nothing here; the backend, as root, writes the jobs.
    chmod 755 "$work/out"
else
    run_user=$(id -un)
    run_group=$(id -gn)
fi

# The system's filters and helpers, and a backend of our own.
for part in filter daemon cgi-bin monitor notifier driver; do
    [ -e "$system_bin/$part" ] && ln -s "$system_bin/$part" "$work/bin/$part"
done
backend="$work/bin/backend/handbook-pdf"
cat >"$backend" <<EOF
#!/bin/sh
# CUPS backend: job-id user title copies options [file]
if [ \$# -eq 0 ]; then
    echo 'direct handbook-pdf "Unknown" "Handbook test PDF"'
    exit 0
fi
out='$work/out'
printf '%s\n' "copies=\$4" \$5 >"\$out/job-\$1.options.part"
if [ -n "\$6" ]; then cat "\$6"; else cat; fi >"\$out/job-\$1.pdf.part" || exit 1
mv "\$out/job-\$1.pdf.part" "\$out/job-\$1.pdf"
mv "\$out/job-\$1.options.part" "\$out/job-\$1.options"
EOF
# As root, a backend only its owner may run runs as root, and so can write into the folder.
chmod 700 "$backend"
[ "$(id -u)" -eq 0 ] || chmod 755 "$backend"

cp "$here/../tests/support/handbook-test.ppd" "$work/conf/ppd/handbook-test.ppd"
cat >"$work/conf/printers.conf" <<EOF
<DefaultPrinter handbook-test>
PrinterId 1
Info Handbook test queue
DeviceURI handbook-pdf:/
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
EOF
cat >"$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
ServerBin $work/bin
DataDir /usr/share/cups
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
ServerKeychain $work/ssl
Printcap $work/state/printcap
FileDevice No
User $run_user
Group $run_group
SystemGroup root
EOF
cat >"$work/conf/cupsd.conf" <<EOF
Listen $work/cups.sock
LogLevel warn
Browsing No
DefaultShared No
WebInterface No
PreserveJobFiles No
PreserveJobHistory Yes
MaxJobs 0
<Policy default>
JobPrivateAccess default
JobPrivateValues default
SubscriptionPrivateAccess default
SubscriptionPrivateValues default
<Limit All>
Order deny,allow
</Limit>
</Policy>
<Location />
Order allow,deny
Allow all
</Location>
EOF

"$cupsd" -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER="$work/cups.sock"
# The scheduler is ready once it answers on its socket.
deadline=$((SECONDS + timeout_seconds))
until lpstat -r >/dev/null 2>&1 && lpstat -r | grep -q 'is running'; do
    if ! kill -0 "$cupsd_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
        echo "with-cups: the private scheduler did not start; its logs:" >&2
        cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | sed 's/^/  /' >&2
        exit 1
    fi
    sleep 0.1
done
export HANDBOOK_PRINT_OUT="$work/out"
export HANDBOOK_PRINT_QUEUE=handbook-test
export HANDBOOK_CUPS_LOG="$work/log/error_log"
status=0
"$@" || status=$?
exit $status
