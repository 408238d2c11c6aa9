#!/usr/bin/env bash
# The print spooler: a mode-2 run printing through `lp` into a raw CUPS queue delivers to the
# queue's device exactly the bytes that the same run writes to a printer file.
#
# A private cupsd runs for the test alone: its configuration, spool, cache, state and logs in
# a temporary folder, listening only on a unix socket in that folder (no network port, no
# browsing, no remote access). It needs Debian's cups-daemon, cups-client and
# cups-core-drivers (scripts/install-deps installs them) and python3; where they are missing
# or cupsd cannot be started, the test cannot run and is reported as skipped (exit status 77).
# Usage: cups_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$1
data_tool=$2

skip() { echo "SKIP: $*"; exit 77; }

# cupsd; lp, lpadmin and lpstat; the filter gziptoany, which copies a job unchanged.
export PATH="$PATH:/usr/sbin:/sbin"
for tool in cupsd lp lpadmin lpstat python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
cupsd_bin=$(command -v cupsd)
[ -x /usr/lib/cups/filter/gziptoany ] || skip "the CUPS filter gziptoany is not installed"

work=$(mktemp -d)
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# The filters run as the user lp: they must reach the temporary folder.
chmod 755 "$work"
mkdir -p "$work/etc/ppd" "$work/spool" "$work/cache" "$work/state" "$work/log" "$work/out" "$work/office"
mkdir -m 1777 "$work/tmp"
chmod 1777 "$work/out"
socket="$work/cups.sock"

cat >"$work/etc/cupsd.conf" <<EOF
Listen $socket
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel info
MaxLogSize 0
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
FileDevice Yes
EOF
# The queue's driver: a queue without one sends nothing at all to a file: device (cupsd
# starts neither a filter nor a backend for it), so raw jobs go through gziptoany, which
# passes bytes that are not compressed on unchanged.
cat >"$work/rawcopy.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "RAWCOPY.PPD"
*Manufacturer: "Generic"
*Product: "(Raw copy)"
*ModelName: "Raw copy"
*ShortNickName: "Raw copy"
*NickName: "Raw copy"
*PSVersion: "(3010.000) 0"
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: Letter
*PageSize Letter/Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
EOF

"$cupsd_bin" -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
started=no
for _ in $(seq 1 200); do
  if ! kill -0 "$cupsd_pid" 2>/dev/null; then break; fi
  if [ -S "$socket" ] && lpstat -h "$socket" -r 2>/dev/null | grep -q 'scheduler is running'; then
    started=yes
    break
  fi
  sleep 0.05
done
if [ "$started" != yes ]; then
  reason=$(cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | tail -n 3 | tr '\n' ' ' || true)
  skip "cupsd cannot start here: $reason"
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
show_log() { echo "--- cupsd error_log ---"; tail -n 20 "$work/log/error_log" 2>/dev/null || true; }

lpadmin -h "$socket" -p renewalsq -E -v "file://$work/out/queue.prn" -P "$work/rawcopy.ppd" \
  2>"$work/lpadmin.err" || { cat "$work/lpadmin.err"; echo "FAIL: lpadmin could not create the queue"; exit 1; }
lpstat -h "$socket" -p renewalsq | grep -q 'enabled' || { echo "FAIL: the queue is not enabled"; exit 1; }

"$data_tool" demo "$work/office/" >/dev/null

# A mode-2 run over every building: status letters ABG, nobody passed, leases expiring
# 01/27, 3 % and 5 %, the garage included with a security of 1 x rent, the apartment's of
# 1 x rent, confirmed. End of input at the mode menu then ends the program with status 0.
answers=(2 A N ABG "" 01/31/27 3 5 Y 1 1 Y)
run() {  # run PRINTER OUT: the answers into the program; sets status
  set +e
  printf '%s\n' "${answers[@]}" | timeout 60 "$renewals" --printer "$1" --menu-program true "$work/office/" \
    >"$2" 2>"$2.err"
  status=$?
  set -e
}

# The reference: the same run printed to a file.
run "$work/direct.prn" "$work/direct.screen"
[ "$status" -eq 0 ] || fail "the run printing to a file ended with status $status: $(cat "$work/direct.screen.err")"
[ -s "$work/direct.prn" ] || { fail "the run printed nothing to the file"; exit 1; }
# The letters are those of the demo office's tenants: one of their names is printed.
names=$("$data_tool" dump "$work/office/" | python3 -c '
import json, sys
def walk(node):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "TENANT-NAME" and isinstance(value, str) and value.strip():
                print(value.strip())
            else:
                walk(value)
    elif isinstance(node, list):
        for value in node:
            walk(value)
walk(json.load(sys.stdin))')
found=no
while IFS= read -r name; do
  [ -n "$name" ] && grep -qaF -- "$name" "$work/direct.prn" && { found=yes; break; }
done <<<"$names"
[ "$found" = yes ] || fail "no tenant name of the demo office in the printed letters"

# Through the spooler: one print job for the run.
run "|lp -h $socket -d renewalsq -o raw" "$work/spooled.screen"
[ "$status" -eq 0 ] || fail "the run printing through lp ended with status $status: $(cat "$work/spooled.screen.err")"
job=$(grep -oE 'request id is renewalsq-[0-9]+' "$work/spooled.screen" | sed 's/.*-//' || true)
[ "$(grep -c 'request id is' "$work/spooled.screen" || true)" -eq 1 ] \
  || fail "expected one print job, lp said: $(grep 'request id' "$work/spooled.screen" | tr '\n' ' ')"
if [ -z "$job" ]; then show_log; echo "FAIL: lp reported no job"; exit 1; fi
# What the screen showed is the same, but for lp's line (which lands wherever lp wrote it).
python3 -c 'import re, sys; sys.stdout.write(re.sub(r"request id is \S+ \(\d+ file\(s\)\)\n", "", open(sys.argv[1]).read()))' \
  "$work/spooled.screen" | cmp -s - "$work/direct.screen" \
  || fail "the screen of the spooled run differs from the screen of the run printing to a file"

# The job leaves the queue and completes.
done_waiting=no
for _ in $(seq 1 400); do
  if ! lpstat -h "$socket" -o renewalsq 2>/dev/null | grep -q "^renewalsq-$job "; then
    done_waiting=yes
    break
  fi
  sleep 0.05
done
[ "$done_waiting" = yes ] || { show_log; echo "FAIL: job $job still in the queue after 20 s"; exit 1; }
for _ in $(seq 1 100); do
  grep -q "\[Job $job\] Job completed\." "$work/log/error_log" 2>/dev/null && break
  sleep 0.05
done
grep -q "\[Job $job\] Job completed\." "$work/log/error_log" || { show_log; fail "job $job did not complete"; }

# The queue's device got exactly the bytes of the file.
if [ ! -f "$work/out/queue.prn" ]; then
  show_log
  fail "the queue's device file was not written"
elif ! cmp "$work/direct.prn" "$work/out/queue.prn"; then
  fail "the queue received $(wc -c <"$work/out/queue.prn") bytes, the file $(wc -c <"$work/direct.prn")"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "cups test passed: job $job, $(wc -c <"$work/direct.prn") bytes through the spooler"
