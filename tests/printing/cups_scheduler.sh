#!/usr/bin/env bash
# A private CUPS scheduler with one PDF queue ("KartavelPDF", Debian's
# cups-pdf), for the end-to-end print test. It listens only on a socket in
# its own folder and leaves the machine's CUPS set-up alone.
#
#   cups_scheduler.sh start DIR   start it (DIR/cups.sock) and add the queue
#   cups_scheduler.sh stop DIR    stop it and remove DIR
#
# cups-pdf runs only as root (it writes into the job owner's home, ~/PDF), so
# without root, or without cups and cups-pdf installed, `start` does nothing
# and the test says why it skipped.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}

stop() {
  # The scheduler lives in a folder under /tmp that $dir links to.
  if [ -L "$dir" ]; then
    link=$dir
    dir=$(readlink "$dir")
    rm -f "$link"
  fi
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

stop
# The queue's filters run as the printing user, who must reach the spool
# through every folder above it; the build folder may sit in a private one.
real=$(mktemp -d /tmp/kartavel-cups.XXXXXX)
chmod 755 "$real"
mkdir -p "$(dirname "$dir")"
ln -s "$real" "$dir"
dir=$real
if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/cupsd ] || [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
  echo "no private scheduler: needs root, cups and printer-driver-cups-pdf" > "$dir/unavailable"
  exit 0
fi

mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" "$dir/log"
chmod 755 "$dir" "$dir/etc" "$dir/cache" "$dir/state" "$dir/log"
chgrp lp "$dir/spool" "$dir/spool/tmp" 2>/dev/null || true
chmod 0710 "$dir/spool"
chmod 1770 "$dir/spool/tmp"
cat > "$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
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
CONF
cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
Sandboxing Relaxed
CONF
/usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
for _ in $(seq 100); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
if [ ! -S "$dir/cups.sock" ]; then
  echo "the scheduler did not start: $(tail -5 "$dir/log/error_log" 2>/dev/null)" > "$dir/unavailable"
  exit 0
fi
export CUPS_SERVER="$dir/cups.sock"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
lpadmin -p KartavelPDF -E -v cups-pdf:/ -P "$ppd"
lpadmin -d KartavelPDF
cupsenable KartavelPDF
cupsaccept KartavelPDF
