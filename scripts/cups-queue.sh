#!/usr/bin/env bash
# Runs a command with a CUPS print queue (cups-pdf) that only it can see: a
# private cupsd with its own configuration in a scratch folder, reached
# through a local socket named by CUPS_SERVER. The machine's own CUPS (if
# any) and its queues are neither used nor changed; the daemon is stopped and
# its folder removed afterwards, whatever the command's outcome.
#   scripts/cups-queue.sh COMMAND [ARGS...]
# Exits with the command's status; 2 when the queue cannot be set up.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for f in "$cupsd" "$lpadmin" /usr/lib/cups/backend/cups-pdf "$ppd"; do
  if [ ! -e "$f" ]; then
    echo "cups-queue: $f is missing (scripts/install-deps.sh --test installs it)" >&2
    exit 2
  fi
done

dir=$(mktemp -d /tmp/quillet-cups.XXXXXX)
chmod 755 "$dir"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

mkdir -p "$dir"/{spool,tmp,cache,state,log,ppd,pdf}
chmod 700 "$dir/spool"
chmod 1777 "$dir/tmp" "$dir/pdf"
socket=$dir/cups.sock
cat >"$dir/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
EOF
# cups-pdf reads its settings beside cupsd's; its files go to the scratch folder.
cat >"$dir/cups-pdf.conf" <<EOF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/tmp
EOF

"$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" &
pid=$!
export CUPS_SERVER=$socket
for _ in $(seq 100); do
  [ -S "$socket" ] && break
  sleep 0.1
done
if [ ! -S "$socket" ] || ! "$lpadmin" -p QuilletPDF -E -v cups-pdf:/ -P "$ppd" ||
   ! "$lpadmin" -d QuilletPDF; then
  echo "cups-queue: the private print queue could not be set up" >&2
  cat "$dir/log/error_log" >&2 2>/dev/null || true
  exit 2
fi
echo "cups-queue: queue QuilletPDF at $CUPS_SERVER"
set +e
"$@"
status=$?
set -e
exit "$status"
