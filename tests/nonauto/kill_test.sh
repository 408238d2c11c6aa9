#!/usr/bin/env bash
# The program killed with SIGKILL in the middle of a mode-3 run that updates the tenant file:
# every tenant record is afterwards either exactly as before or exactly as the complete run
# writes it, and the records of the tenants renewed before the kill are written. Without
# python3 the test cannot run: it is reported as skipped (exit status 77).
# The run with percentages is killed a random 0-90 ms after its first record write (the
# delay is printed; KILL_TEST_DELAY_MS=N repeats a run with that delay).
# Usage: kill_test.sh RENEWALS NONAUTO-MAKE-OFFICE
set -euo pipefail
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
renewals=$1
make_office=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
tenants=300

for office in before reference killed timed timed-reference; do
  mkdir -p "$work/$office"
  "$make_office" "$work/$office/" "$tenants"
done

# The dialogue of a mode-3 update run over building 1 whose apartment rents are typed tenant
# by tenant: update "Y", apartment 99, parking 0, no recurring set-up, no security.
dialogue() { printf '%s\n' 3 1 1 N A "" 01/31/27 Y 99 0 N 0 Y; }
tenant_answers() {  # tenant_answers FROM COUNT: a new rent and "Y" for each
  local i
  for ((i = $1; i < $1 + $2; i++)); do printf '%s\nY\n' "$((1500 + i))"; done
}

# The complete run.
{ dialogue; tenant_answers 0 "$tenants"; echo E; } |
  "$renewals" --printer "$work/reference.prn" --menu-program /bin/true "$work/reference/" >"$work/reference.out" 2>&1 || true
if [ "$(grep -c $'\f' "$work/reference.prn")" -ne "$tenants" ]; then
  echo "FAIL: the complete run did not print $tenants letters"; tail -5 "$work/reference.out"; exit 1
fi

# The same run, killed while it waits for the answers of the 151st tenant.
answered=150
mkfifo "$work/answers"
"$renewals" --printer "$work/killed.prn" --menu-program /bin/true "$work/killed/" <"$work/answers" >"$work/killed.out" 2>&1 &
pid=$!
exec 3>"$work/answers"
{ dialogue; tenant_answers 0 "$answered"; } >&3
for _ in $(seq 1 200); do
  [ "$(grep -o 'NEW APT-RENT (99=PASS TENANT):' "$work/killed.out" | wc -l)" -gt "$answered" ] && break
  sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
exec 3>&-

# A run with percentages, complete and killed a while after its first record write, wherever
# it has got to.
delay_ms=${KILL_TEST_DELAY_MS:-$((RANDOM % 91))}
if ! [[ "$delay_ms" =~ ^[0-9]{1,4}$ ]]; then
  echo "FAIL: KILL_TEST_DELAY_MS=$delay_ms is not a number of milliseconds (0-9999)"
  exit 1
fi
echo "the run with percentages is killed $delay_ms ms after its first write (KILL_TEST_DELAY_MS=$delay_ms repeats it)"
percentages() { printf '%s\n' 3 1 1 N A "" 01/31/27 Y 5 10 1.5 1 Y; }
{ percentages; echo E; } |
  "$renewals" --printer "$work/timed-reference.prn" --menu-program /bin/true "$work/timed-reference/" >/dev/null 2>&1 || true
mkfifo "$work/timed-answers"
"$renewals" --printer "$work/timed.prn" --menu-program /bin/true "$work/timed/" <"$work/timed-answers" \
  >"$work/timed.out" 2>&1 &
pid=$!
exec 4>"$work/timed-answers"
percentages >&4
# The file is watched until a record differs from the one before the run (at most 10 s).
python3 - "$work/before/A-APT.1" "$work/timed/A-APT.1" "$pid" "$delay_ms" <<'PY' || { echo "FAIL: $work/timed: no record written within 10 s"; exit 1; }
import os, signal, sys, time
before, path, pid, delay = open(sys.argv[1], "rb").read(), sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
deadline = time.monotonic() + 10
while open(path, "rb").read() == before:
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.0005)
time.sleep(delay / 1000)
os.kill(pid, signal.SIGKILL)
PY
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
exec 4>&-

python3 - "$work" "$answered" <<'PY'
import sys
work, answered = sys.argv[1], int(sys.argv[2])
def records(path):
    data = open(path, 'rb').read()
    return [data[i:i + 256] for i in range(0, len(data), 256)]
before = records(f"{work}/before/A-APT.1")
reference = records(f"{work}/reference/A-APT.1")
killed = records(f"{work}/killed/A-APT.1")
timed = records(f"{work}/timed/A-APT.1")
failures = []
if len(killed) != len(before) or len(timed) != len(before):
    failures.append("a tenant file changed its length")
for n, (b, r, k) in enumerate(zip(before, reference, killed), start=1):
    if k != b and k != r:
        failures.append(f"record {n} of the killed run is neither as before nor as updated")
    if 10 <= n < 10 + answered and k != r:
        failures.append(f"record {n} was renewed before the kill but is not written")
    if n >= 10 + answered and k != b:
        failures.append(f"record {n} was not reached but changed")
    if n >= 10 and r == b:
        failures.append(f"record {n} is not changed by the complete run")
timed_reference = records(f"{work}/timed-reference/A-APT.1")
updated = 0
for n, (b, r, t) in enumerate(zip(before, timed_reference, timed), start=1):
    if t != b and t != r:
        failures.append(f"record {n} of the timed run is neither as before nor as updated")
    if n >= 10 and r == b:
        failures.append(f"record {n} is not changed by the complete percentage run")
    updated += t != b
if updated == 0:
    failures.append("the timed run was killed before it wrote a record")
print(f"killed run: {answered} renewed records written; timed run: {updated} records updated before the kill")
for f in failures[:20]:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
