#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP while a scripted mode-3 update waits at a tenant's question: the
# program ends by that signal (its status as before), and on its way out the history has
# committed every tenant typed and confirmed, with its record rewritten, and recorded the run
# as interrupted with its counts; the log is folded into the database file.
#
# Usage: signal_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
set -m  # the program is started as a job of its own, so that SIGINT is not ignored in it
renewals=$1
data_tool=$2
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for signal in INT TERM HUP; do
  rm -rf "$work/office" "$work/in"
  "$data_tool" demo "$work/office/" >/dev/null
  mkfifo "$work/in"
  "$renewals" --printer "$work/out.prn" --menu-program '' "$work/office/" <"$work/in" >"$work/screen" 2>"$work/err" &
  pid=$!
  exec 3>"$work/in"
  # Building 1, status A and B, update Y, the apartment rents typed per tenant, parking 0, no
  # recurring charge, security 0; 2500 and Y for 1-10 and 1-11; then 1-12's rent is asked.
  printf '%s\n' 3 1 1 N AB "" 01/31/27 Y 99 0 N 0 Y 2500 Y 2500 Y >&3
  for _ in $(seq 1 100); do
    [ "$(grep -c 'NEW APT-RENT' "$work/screen" 2>/dev/null)" -ge 3 ] && break
    sleep 0.05
  done
  sleep 0.1
  kill -s "$signal" "$pid"
  set +e
  wait "$pid"
  status=$?
  set -e
  exec 3>&-
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "SIG$signal: status $status, not $expected"
  runs=$("$data_tool" runs --format csv "$work/office/" | tr -d '\r' | tail -n +2)
  # run,kind,undoes,mode,...,outcome,...: the outcome and the three counts at the end.
  echo "$runs" | grep -q ',interrupted,' || fail "SIG$signal: the run is not recorded as interrupted: $runs"
  counts=$(echo "$runs" | awk -F, '{print $(NF-2), $(NF-1), $NF}')
  [ "$counts" = "2 2 2" ] || fail "SIG$signal: the run's counts are '$counts', not 2 printed, 2 pages, 2 rewritten"
  # run,mode,started,building,account,...
  tenants=$("$data_tool" history --format csv "$work/office/" | tr -d '\r' | tail -n +2 |
    awk -F, '{printf "%s-%s ", $4, $5}')
  [ "$tenants" = "1-10 1-11 " ] || fail "SIG$signal: the history holds '$tenants', not 1-10 and 1-11"
  "$data_tool" history --format csv "$work/office/" | tr -d '\r' | tail -n +2 | grep -vq ',rewritten,' &&
    fail "SIG$signal: a tenant not recorded as rewritten"
  if [ -e "$work/office/RENEWALS.DB-wal" ] && [ -s "$work/office/RENEWALS.DB-wal" ]; then
    fail "SIG$signal: the log is not folded into the database"
  fi
  dry=$("$data_tool" undo --dry-run 1 "$work/office/" 2>&1 || true)
  echo "$dry" | grep -q 'would restore 2,' || fail "SIG$signal: undo --dry-run: $dry"
done

if [ "$failures" -ne 0 ]; then
  echo "FAIL: $failures"
  exit 1
fi
echo "every signal: the tenants typed committed, the run interrupted with its counts"
