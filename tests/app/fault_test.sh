#!/usr/bin/env bash
# The program in scripted mode under faults from outside: a printer that breaks or cannot be
# reached, files held by another program or missing or cut, raw bytes on standard input, and
# SIGINT, SIGTERM and SIGHUP at a prompt and in the middle of printing an update run. The
# answers go through a FIFO so that the fault can be cleared while the error line waits.
# (The same signals on the real terminal: terminal_test.sh.) Without python3 the test cannot
# run: it is reported as skipped (exit status 77).
# Usage: fault_test.sh RENEWALS RENEWALS-DATA MAKE-OFFICE RENEWALS-FAULTS
set -euo pipefail
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
renewals=$1
data_tool=$2
make_office=$3
renewals_faults=$4  # the program with faults of its files asked for in RENEWALS_FAULTS
here=$(cd "$(dirname "$0")" && pwd)
hold_lock="$here/hold_lock.py"
work=$(mktemp -d)
pid=""
holder=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$holder" ] && kill -9 "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

menu_prompt="MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):"
# Mode 1 on the regular printer over building 1, mode 2 over building 1, mode 3 updating
# building 1 with percentages.
mode1=(1 1 1 N ABG "" 01/31/27 3 5 0 Y 1 0 Y R Y)
mode2=(2 1 1 N ABG "" 01/31/27 3 5 Y 1 1 Y)
mode3=(3 1 1 N ABG "" 01/31/27 Y 5 10 1.5 1 Y)
mode4=(4 1 1 N ABG "" 01/31/27 2 5 3 Y)

office() {  # office NAME: a fresh demo office in $work/NAME/
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1"
  "$data_tool" demo "$work/$1/" >/dev/null
}

# start OFFICE PRINTER: the program on the office, its answers from a FIFO held open on fd 3,
# its screen in $work/out.
start() {
  rm -f "$work/in" "$work/out" "$work/err"
  mkfifo "$work/in"
  # A background job of a script starts with SIGINT ignored: it gets its usual action back.
  env --default-signal=INT "$renewals" --printer "$2" --menu-program true --phone "(212) 555-0100" "$work/$1/" \
    <"$work/in" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/in"
}
say() { printf '%s\n' "$@" >&3; }
# wait_for TEXT [COUNT]: until the screen has shown TEXT COUNT times (1), at most 10 s.
wait_for() {
  local want=${2:-1}
  for _ in $(seq 1 200); do
    [ "$(grep -cF -- "$1" "$work/out" 2>/dev/null || true)" -ge "$want" ] && return 0
    sleep 0.05
  done
  fail "the screen never showed: $1"
  return 1
}
# finish: ends the input and waits for the program; sets status.
finish() {
  exec 3>&-
  set +e
  { wait "$pid"; } 2>/dev/null
  status=$?
  set -e
  pid=""
}
# clean NAME PRINTER ANSWERS...: a whole run without faults, for comparison.
clean() {
  local name=$1 printer=$2
  shift 2
  office "$name"
  printf '%s\n' "$@" E | "$renewals" --printer "$printer" --menu-program true "$work/$name/" >/dev/null 2>&1 || true
}
same() {  # same WHAT FILE1 FILE2
  cmp -s "$2" "$3" || fail "$1: $2 and $3 differ"
}
# hold FILE read|write: another program holds its lock until "release" appears.
hold() {
  rm -f "$work/release" "$work/lock.out"
  "$hold_lock" "$1" "$2" "$work/release" >"$work/lock.out" 2>&1 &
  holder=$!
  for _ in $(seq 1 200); do grep -q locked "$work/lock.out" 2>/dev/null && return 0; sleep 0.05; done
  fail "the lock on $1 was never taken"
}
release() {
  touch "$work/release"
  wait "$holder" || true
  holder=""
}
lock_free() {  # lock_free FILE: another program can take the write lock now
  rm -f "$work/release" && touch "$work/release"
  "$hold_lock" "$1" write "$work/release" >/dev/null 2>&1 || fail "$1 is still locked"
}

clean ref1 "$work/ref1.prn" "${mode1[@]}"
clean ref2 "$work/ref2.prn" "${mode2[@]}"
clean ref3 "$work/ref3.prn" "${mode3[@]}"
clean ref4 "$work/ref4.prn" "${mode4[@]}"
[ -s "$work/ref1.prn" ] && [ -s "$work/ref2.prn" ] && [ -s "$work/ref3.prn" ] || fail "a clean run printed nothing"

# ---- the printer -----------------------------------------------------------------------
# A pipe whose reader leaves after 500 bytes of the first letter: the operator is told, and
# "E" goes back to the mode menu.
office p1
start p1 "|head -c 500 > '$work/p1.prn'"
say "${mode1[@]}"
wait_for "CHECK PRINTER. TYPE (R)ETRY OR (E)ND" && say E
wait_for "$menu_prompt" 2 && say E
finish
[ "$status" -eq 0 ] || fail "pipe cut short: status $status"
[ "$(stat -c %s "$work/p1.prn")" -eq 500 ] || fail "pipe cut short: the command did not get the page"

# The same pipe jammed until the operator clears it: "R" prints the page whole, and every
# letter after it (the command's second job holds exactly the clean run's output).
office p2
touch "$work/jammed"
start p2 "|if [ -e '$work/jammed' ]; then head -c 500 > '$work/p2-cut.prn'; else cat >> '$work/p2.prn'; fi"
say "${mode1[@]}"
wait_for "CHECK PRINTER. TYPE (R)ETRY OR (E)ND" && rm "$work/jammed" && say R
wait_for "$menu_prompt" 2 && say E
finish
same "jammed pipe, then R" "$work/p2.prn" "$work/ref1.prn"

# A laser run on that pipe: the command's new job after "R" begins with the laser set-up
# again, so that it holds exactly what the clean run prints (its laser reset included).
office p5
touch "$work/jammed"
start p5 "|if [ -e '$work/jammed' ]; then head -c 500 > '$work/p5-cut.prn'; else cat >> '$work/p5.prn'; fi"
say "${mode4[@]}"
wait_for "CHECK PRINTER. TYPE (R)ETRY OR (E)ND" && rm "$work/jammed" && say R
wait_for "$menu_prompt" 2 && say E
finish
same "jammed pipe in a laser run, then R" "$work/p5.prn" "$work/ref4.prn"

# A full device: told, and "E" goes back to the menu with nothing lost in the office.
office p3
start p3 /dev/full
say "${mode1[@]}"
wait_for "CHECK PRINTER. TYPE (R)ETRY OR (E)ND" && say E
wait_for "$menu_prompt" 2 && say E
finish
[ "$status" -eq 0 ] || fail "/dev/full: status $status"
same "/dev/full" "$work/p3/A-APT.1" "$work/ref1/A-APT.1"

# A printer file in a directory that is not there yet: told; "R" once it exists prints all.
office p4
start p4 "$work/spool/LPT1.PRN"
say "${mode1[@]}"
wait_for "CHECK PRINTER. TYPE (R)ETRY OR (E)ND" && mkdir "$work/spool" && say R
wait_for "$menu_prompt" 2 && say E
finish
same "printer directory made, then R" "$work/spool/LPT1.PRN" "$work/ref1.prn"

# ---- files held by another program -------------------------------------------------------
# FILE KIND LOCATION ANSWERS...: the other program holds FILE with a KIND lock that conflicts
# with the run's; the error line names LOCATION; "R" after the release runs on as if nothing
# had happened.
locked() {
  local file=$1 kind=$2 location=$3
  shift 3
  office l
  hold "$work/l/$file" "$kind"
  start l "$work/l.prn"
  # At start-up (location 1) the error line comes before any answer: they follow the "R".
  [ "$location" -ne 1 ] && say "$@"
  wait_for "FILE IN USE ( 70  $location ) TYPE (R)ETRY OR (E)ND" && release && say R
  [ "$location" -ne 1 ] || say "$@"
}
locked A-APT.TAB write 1 "${mode1[@]}"
wait_for "$menu_prompt" 2 && say E
finish
same "building table held" "$work/l.prn" "$work/ref1.prn"; rm -f "$work/l.prn"

locked A-APT.1 write 10 "${mode1[@]}"
wait_for "$menu_prompt" 2 && say E
finish
same "tenant file held" "$work/l.prn" "$work/ref1.prn"; rm -f "$work/l.prn"

locked B-APT.1 write 13 "${mode1[@]}"
wait_for "$menu_prompt" 2 && say E
finish
same "second file held" "$work/l.prn" "$work/ref1.prn"; rm -f "$work/l.prn"

locked A-APT.1 read 10 "${mode3[@]}"  # a reader keeps the update out
wait_for "$menu_prompt" 2 && say E
finish
same "tenant file read by another, update" "$work/l.prn" "$work/ref3.prn"; rm -f "$work/l.prn"
same "tenant file read by another, update" "$work/l/A-APT.1" "$work/ref3/A-APT.1"

locked B-APT.LS2 write 20 "${mode2[@]}"
wait_for "$menu_prompt" 2 && say E
finish
same "letter text held" "$work/l.prn" "$work/ref2.prn"; rm -f "$work/l.prn"

locked B-APT.LSE read 22 C3  # a reader keeps the editor out
wait_for "(P)AGE CHANGE, (K)ILL, (E)ND:" && say E
wait_for "$menu_prompt" 2 && say E
finish
same "letter text read by another, editor" "$work/l/B-APT.LSE" "$work/ref1/B-APT.LSE"

# ---- files missing or cut ----------------------------------------------------------------
# No building table: the error line at start-up; "R" once it is back starts as usual.
office m1
mv "$work/m1/A-APT.TAB" "$work/A-APT.TAB.away"
start m1 "$work/m1.prn"
wait_for "FILE IN USE ( 53  1 ) TYPE (R)ETRY OR (E)ND" && mv "$work/A-APT.TAB.away" "$work/m1/A-APT.TAB" && say R
say "${mode1[@]}"
wait_for "$menu_prompt" 2 && say E
finish
same "building table put back, then R" "$work/m1.prn" "$work/ref1.prn"

# No building table and "E": the mode menu, and "E" there leaves.
office m2
rm "$work/m2/A-APT.TAB"
start m2 "$work/m2.prn"
wait_for "FILE IN USE ( 53  1 ) TYPE (R)ETRY OR (E)ND" && say E
wait_for "$menu_prompt" && say E
finish
[ "$status" -eq 0 ] || fail "no building table, E: status $status"

# Building 6 has no files: a run over every building skips it and creates nothing.
office m3
printf '%s\n' 1 A N ABG "" 01/31/27 3 5 0 Y 1 0 Y R Y E |
  "$renewals" --printer "$work/m3.prn" --menu-program true "$work/m3/" >/dev/null 2>&1
[ -e "$work/m3/A-APT.6" ] || [ -e "$work/m3/B-APT.6" ] && fail "a run created a file of building 6"

# No second per-building file: the error line (53 at 13), "E" back to the menu, nothing printed.
office m4
rm "$work/m4/B-APT.1"
start m4 "$work/m4.prn"
say "${mode1[@]}"
wait_for "FILE IN USE ( 53  13 ) TYPE (R)ETRY OR (E)ND" && say E
wait_for "$menu_prompt" 2 && say E
finish
[ ! -s "$work/m4.prn" ] || fail "something was printed for a building without its second file"

# A tenant file cut in the middle of its last record: the error line (57 at 14); "E" in an
# update run leaves the file exactly as it was, not grown to a whole record.
office m5
size=$(stat -c %s "$work/m5/A-APT.1")
truncate -s $((size - 100)) "$work/m5/A-APT.1"
cp "$work/m5/A-APT.1" "$work/m5-cut"
start m5 "$work/m5.prn"
say "${mode3[@]}"
wait_for "FILE IN USE ( 57  14 ) TYPE (R)ETRY OR (E)ND" && say E
wait_for "$menu_prompt" 2 && say E
finish
[ "$(stat -c %s "$work/m5/A-APT.1")" -eq $((size - 100)) ] || fail "the cut tenant file changed its length"
python3 - "$work/m5-cut" "$work/m5/A-APT.1" "$work/ref3/A-APT.1" <<'PY' || fail "a record of the cut file is torn"
import sys
cut, after, updated = (open(p, 'rb').read() for p in sys.argv[1:])
for at in range(0, len(after), 256):
    if after[at:at + 256] not in (cut[at:at + 256], updated[at:at + 256][:len(after[at:at + 256])]):
        sys.exit(1)
PY

# ---- a flush that fails ------------------------------------------------------------------
# A mode-3 update over buildings 1 to 3 whose first tenant-file flush fails (disk full). The
# flush runs while the next building prints, so the error line comes at a later building or
# at the end of the run: "R" flushes again and the run comes out as the clean one; "E" brings
# the mode menu with every record as before or as updated.
mode3_wide=(3 1 3 N ABG "" 01/31/27 Y 5 10 1.5 1 Y)
clean ref6 "$work/ref6.prn" "${mode3_wide[@]}"
office orig6
for answer in R E; do
  office "f$answer"
  rm -f "$work/f$answer.prn"
  printf '%s\n' "${mode3_wide[@]}" "$answer" E | RENEWALS_FAULTS=sync:A-APT.1:1:61 "$renewals_faults" \
    --printer "$work/f$answer.prn" --menu-program true "$work/f$answer/" >"$work/f$answer.screen" 2>&1 || true
  grep -qF "FILE IN USE ( 61  17 ) TYPE (R)ETRY OR (E)ND$answer" "$work/f$answer.screen" ||
    fail "a failed flush, then $answer: no error line"
  grep -qF "$menu_prompt" "$work/f$answer.screen" || fail "a failed flush, then $answer: no mode menu"
done
same "a failed flush, then R: the letters" "$work/fR.prn" "$work/ref6.prn"
for n in 1 2 3; do
  same "a failed flush, then R: A-APT.$n" "$work/fR/A-APT.$n" "$work/ref6/A-APT.$n"
  cmp -s "$work/ref6/A-APT.$n" "$work/orig6/A-APT.$n" && fail "the update run changed nothing in A-APT.$n"
done
python3 - "$work" <<'PY' || fail "a failed flush, then E: a record neither as before nor as updated"
import sys
work = sys.argv[1]
for n in (1, 2, 3):
    got, before, after = (open(f"{work}/{d}/A-APT.{n}", "rb").read() for d in ("fE", "orig6", "ref6"))
    assert len(got) == len(before), n
    for at in range(0, len(got), 256):
        assert got[at:at + 256] in (before[at:at + 256], after[at:at + 256]), (n, at // 256 + 1)
PY

# ---- raw bytes on standard input ---------------------------------------------------------
# Bytes that are not text (invalid UTF-8, NUL, ESC, CR alone) and a line of 100,000
# characters at the mode prompt and at the FROM prompt: refused, and the run is the clean one.
office r1
{
  printf '\xff\xfe\x80\x00\x1b[2J\r\x01\n'
  head -c 100000 /dev/zero | tr '\0' '7'
  printf '\n1\n\xc3\x28\x00\n'
  printf '%s\n' "${mode1[@]:1}" E
} | "$renewals" --printer "$work/r1.prn" --menu-program true "$work/r1/" >"$work/r1.out" 2>&1 || fail "raw bytes: status $?"
same "raw bytes refused" "$work/r1.prn" "$work/ref1.prn"

# ---- signals -----------------------------------------------------------------------------
# At a prompt of an update run: the program ends by the signal, the tenant file is as it
# was, and no lock is left.
for signal in INT TERM HUP; do
  office s1
  start s1 "$work/s1.prn"
  say "${mode3[@]:0:7}"
  wait_for "UPDATE TENANT FILE WITH NEW RENT (Y-N):" && kill -s "$signal" "$pid"
  finish
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal at a prompt: status $status"
  same "SIG$signal at a prompt" "$work/s1/A-APT.1" "$work/ref1/A-APT.1"
  lock_free "$work/s1/A-APT.1"
done

# In the middle of an update run of 300 tenants, once the first letters are printed: the
# printer file holds whole letters only, and every tenant record is as before or as the whole
# run writes it.
mkdir -p "$work/big-before" "$work/big-reference"
"$make_office" "$work/big-before/" 300
"$make_office" "$work/big-reference/" 300
big=(3 1 1 N A "" 01/31/27 Y 5 10 1.5 1 Y)
printf '%s\n' "${big[@]}" E |
  "$renewals" --printer "$work/big-reference.prn" --menu-program true "$work/big-reference/" >/dev/null 2>&1 || true
for signal in INT TERM HUP; do
  rm -rf "$work/big" "$work/big.prn"
  cp -r "$work/big-before" "$work/big"
  start big "$work/big.prn"
  say "${big[@]}"
  for _ in $(seq 1 400); do [ -s "$work/big.prn" ] && break; sleep 0.005; done
  kill -s "$signal" "$pid" 2>/dev/null || true
  finish
  python3 - "$work" "$signal" <<'PY' || fail "SIG$signal in an update run"
import sys
work, signal = sys.argv[1], sys.argv[2]
printed = open(f"{work}/big.prn", "rb").read()
reference = open(f"{work}/big-reference.prn", "rb").read()
# Each letter ends with its form feed line.
if not reference.startswith(printed) or not (printed == b"" or printed.endswith(b"\f\r\n")):
    sys.exit(f"the printer file holds part of a letter ({len(printed)} bytes)")
before, after, updated = (open(f"{work}/{d}/A-APT.1", "rb").read() for d in ("big-before", "big", "big-reference"))
if len(after) != len(before):
    sys.exit("the tenant file changed its length")
torn = [n for n in range(0, len(after), 256) if after[n:n + 256] not in (before[n:n + 256], updated[n:n + 256])]
if torn:
    sys.exit(f"record {torn[0] // 256 + 1} is torn")
letters = printed.count(b"\f\r\n")
records = sum(after[n:n + 256] != before[n:n + 256] for n in range(0, len(after), 256))
print(f"SIG{signal}: {letters} letters printed, {records} records updated")
PY
  lock_free "$work/big/A-APT.1"
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "fault test passed"
