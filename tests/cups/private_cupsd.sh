#!/usr/bin/env bash
# A private CUPS scheduler for the tests: its own ServerRoot, ServerBin and spool in
# DIR, reached only through the Unix socket DIR/cups.sock (CUPS_SERVER=DIR/cups.sock),
# never the system's scheduler or the network.
#
#   private_cupsd.sh DIR [--no-printers | --password]
#
# Writes the configuration into DIR (which must exist and be empty), then becomes
# cupsd in the foreground: the caller's child is the scheduler, ended with SIGTERM.
# With --password, creating a job asks for a user name and password. Queues (none
# with --no-printers):
#   daylo      raw, the default destination
#   stopped    raw, stopped (it keeps accepting jobs)
#   rejecting  raw, not accepting jobs
# Their device is the backend below, which copies each finished job to
# DIR/jobs/job-<id> (written whole, then renamed into place). On CUPS 2.4 a file:
# device on a raw queue writes nothing, hence a backend of our own.
set -euo pipefail

dir=$1
printers=yes password=no
case ${2:-} in
  --no-printers) printers=no ;;
  --password) password=yes ;;
esac
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[[ -x $cupsd ]] || { echo "private_cupsd.sh: cupsd not found (install cups-daemon)" >&2; exit 2; }

mkdir -p "$dir"/{bin/backend,bin/filter,bin/notifier,bin/cgi-bin,spool/tmp,state,cache,log,jobs,ppd}
ln -s /usr/lib/cups/daemon "$dir/bin/daemon"

if [[ $(id -u) -eq 0 ]]; then
  # cupsd never runs jobs as root; a backend only its owner may run (0700) is the
  # exception, and it needs no other account to write DIR/jobs.
  user=lp group=lp system_group=root
else
  user=$(id -un) group=$(id -gn) system_group=$(id -gn)
fi

cat >"$dir/bin/backend/daylotest" <<'BACKEND'
#!/bin/sh
# Without arguments a backend lists its devices; with them it prints job $1.
[ $# -eq 0 ] && { echo 'direct daylotest "Unknown" "DAYLO test device"'; exit 0; }
out=${DEVICE_URI#daylotest:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$out/.job-$1" && mv "$out/.job-$1" "$out/job-$1"
BACKEND
chmod 0700 "$dir/bin/backend/daylotest"

cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
ServerBin $dir/bin
DataDir /usr/share/cups
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/state
CacheDir $dir/cache
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
User $user
Group $group
SystemGroup $system_group
FileDevice No
PeerCred Off
CONF

cat >"$dir/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
CONF
# A user nobody is: a scheduler that trusts root's peer credentials (one from before
# PeerCred) still asks.
if [[ $password == yes ]]; then
  cat >>"$dir/cupsd.conf" <<CONF
  <Limit Create-Job Print-Job>
    AuthType Basic
    Require user daylo-no-such-user
    Order deny,allow
  </Limit>
CONF
fi
cat >>"$dir/cupsd.conf" <<CONF
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

queue() {  # queue KIND NAME STATE ACCEPTING
  cat <<CONF
<$1 $2>
Info DAYLO test queue $2
DeviceURI daylotest:$dir/jobs
State $3
StateTime 0
Accepting $4
Shared No
JobSheets none none
ErrorPolicy abort-job
OpPolicy default
</$1>
CONF
}
: >"$dir/printers.conf"
if [[ $printers == yes ]]; then
  {
    queue DefaultPrinter daylo Idle Yes
    queue Printer stopped Stopped Yes
    queue Printer rejecting Idle No
  } >"$dir/printers.conf"
fi
chmod 0600 "$dir/printers.conf"

# PeerCred came with a security update of CUPS 2.4.2; a scheduler from before it
# refuses the whole file over that line, and does without it.
checked=$("$cupsd" -t -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" 2>&1 || true)
if [[ $checked == *"Unknown directive PeerCred"* ]]; then
  sed -i '/^PeerCred /d' "$dir/cups-files.conf"
fi
exec "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf"
