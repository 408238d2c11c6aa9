#!/usr/bin/env bash
# The program in scripted mode over an office folder that other users share, tried as a
# careless or hostile colleague would:
#   links    another user's links at the printer file, a tenant file that a mode-3 run
#            updates and a letter text that the editor saves: refused at the error line, the
#            files they point at untouched; the same files read through a link as before.
#            Needs a second user account (run as root); else reported skipped (77).
#   pipes    a named pipe or a device in place of each data file: the error line at once
#            (57), never a program that waits before any word on the screen.
#   damaged  a letter text cut short (57, then "R" once it is whole), a building count of
#            -1 (57, then "R" once it is mended in place or replaced), a building count of
#            32767, and tenant names that hold a printer's control sequences.
# Usage: shared_folder_test.sh RENEWALS RENEWALS-DATA GROUP
set -euo pipefail
renewals=$1
data_tool=$2
group=$3
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
if [ "$group" = links ] && [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: another user's links need a second user account: the tests do not run as root"
  exit 77
fi
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

menu_prompt="MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):"
mode1=(1 1 1 N ABG "" 01/31/27 3 5 0 Y 1 0 Y R Y)
mode1_all=(1 A N ABG "" 01/31/27 3 5 0 Y 1 0 Y R Y)
mode2=(2 1 1 N ABG "" 01/31/27 3 5 Y 1 1 Y)
mode3=(3 1 1 N ABG "" 01/31/27 Y 5 10 1.5 1 Y)

office() {  # office NAME: a fresh demo office in $work/NAME/
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1"
  "$data_tool" demo "$work/$1/" >/dev/null
}
# session OFFICE ANSWERS...: the whole session at once (at most 20 s: a program that waits
# on an open fails the test instead of hanging it); its screen in $work/out, status in status.
session() {
  local name=$1
  shift
  set +e
  printf '%s\n' "$@" | timeout 20 "$renewals" --printer "$work/$name.prn" --menu-program true "$work/$name/" \
    >"$work/out" 2>"$work/err"
  status=$?
  set -e
  [ "$status" -ne 124 ] || fail "$name: the program waited until it was ended"
}
shows() {  # shows WHAT TEXT: the last session's screen showed TEXT
  grep -qF -- "$2" "$work/out" || fail "$1: the screen never showed [$2]"
}
says() {  # says WHAT TEXT: the last session's failure was told in these words (standard error)
  grep -qF -- "$2" "$work/err" || fail "$1: standard error does not say [$2]: $(cat "$work/err")"
}
same() {  # same WHAT FILE1 FILE2
  cmp -s "$2" "$3" || fail "$1: $2 and $3 differ"
}
# clean NAME ANSWERS...: a whole run without anything unusual, for comparison.
clean() {
  local name=$1
  shift
  office "$name"
  session "$name" "$@" E
}
# colleague FILE TARGET: another user's link at FILE, to TARGET.
colleague() {
  rm -f "$1"
  ln -s "$2" "$1"
  chown -h 65534:65534 "$1"
}

group_links() {
  clean ref1 "${mode1[@]}"
  echo "export PS1=x" >"$work/bashrc"
  cp "$work/bashrc" "$work/bashrc.before"

  # The printer file: CHECK PRINTER., and nothing of the job in the file it points at.
  office p
  colleague "$work/p.prn" "$work/bashrc"
  session p "${mode1[@]}" E E
  shows "a printer file that is another user's link" "CHECK PRINTER. TYPE (R)ETRY OR (E)ND"
  says "a printer file that is another user's link" "$work/p.prn: a link of another user"
  same "a printer file that is another user's link" "$work/bashrc" "$work/bashrc.before"
  # The operator's own link is the printer (LPT1.PRN -> a device): printed through.
  office own
  ln -s "$work/own-device" "$work/own.prn"
  session own "${mode1[@]}" E
  same "a printer file that is the operator's link" "$work/own-device" "$work/ref1.prn"

  # A tenant file that a mode-3 run updates: FILE IN USE ( 70  10 ), the file it points at as
  # it was. A run that only reads it prints through the link as from the file.
  office t
  cp "$work/t/A-APT.1" "$work/tenants"
  colleague "$work/t/A-APT.1" "$work/tenants"
  session t "${mode3[@]}" E E
  shows "a tenant file that is another user's link, updated" "FILE IN USE ( 70  10 ) TYPE (R)ETRY OR (E)ND"
  says "a tenant file that is another user's link, updated" "$work/t/A-APT.1: a link of another user"
  same "a tenant file that is another user's link, updated" "$work/tenants" "$work/ref1/A-APT.1"
  rm -f "$work/t.prn"
  session t "${mode1[@]}" E
  same "a tenant file that is another user's link, read" "$work/t.prn" "$work/ref1.prn"

  # A letter text that the editor saves: FILE IN USE ( 70  22 ).
  office e
  cp "$work/e/B-APT.LSE" "$work/letter"
  colleague "$work/e/B-APT.LSE" "$work/letter"
  session e C3 E E
  shows "a letter text that is another user's link, edited" "FILE IN USE ( 70  22 ) TYPE (R)ETRY OR (E)ND"
  says "a letter text that is another user's link, edited" "$work/e/B-APT.LSE: a link of another user"
  same "a letter text that is another user's link, edited" "$work/letter" "$work/ref1/B-APT.LSE"
}

group_pipes() {
  # FILE LOCATION ANSWERS...: a named pipe at FILE, then the session: the error line with 57 at
  # LOCATION, "E", and the mode menu again.
  piped() {
    local file=$1 location=$2
    shift 2
    office f
    rm -f "$work/f/$file"
    mkfifo "$work/f/$file"
    session f "$@"
    shows "a named pipe as $file" "FILE IN USE ( 57  $location ) TYPE (R)ETRY OR (E)ND"
    says "a named pipe as $file" "$work/f/$file: not a regular file"
    shows "a named pipe as $file, then E" "$menu_prompt"
  }
  piped A-APT.TAB 1 E E
  piped A-APT.1 10 "${mode1[@]}" E E
  piped B-APT.1 13 "${mode1[@]}" E E
  piped B-APT.LS2 20 "${mode2[@]}" E E
  piped B-APT.LSE 22 C3 E E
  piped A-APT.1 10 "${mode3[@]}" E E
  # A device reached through a link: read as a device, not a file.
  office d
  rm "$work/d/B-APT.1"
  ln -s /dev/zero "$work/d/B-APT.1"
  session d "${mode1[@]}" E E
  shows "a device as a second file" "FILE IN USE ( 57  13 ) TYPE (R)ETRY OR (E)ND"
  says "a device as a second file" "$work/d/B-APT.1: not a regular file"
}

group_damaged() {
  clean ref2 "${mode2[@]}"
  clean ref_all "${mode1_all[@]}"

  # A letter text cut short, as while another program writes it: 57 at its read, and "R" once
  # it is whole prints what the whole file prints.
  office l
  cp "$work/l/B-APT.LS2" "$work/LS2.whole"
  truncate -s 1000 "$work/l/B-APT.LS2"
  rm -f "$work/in"
  mkfifo "$work/in"
  timeout 20 "$renewals" --printer "$work/l.prn" --menu-program true "$work/l/" <"$work/in" >"$work/out" 2>&1 &
  pid=$!
  exec 3>"$work/in"
  printf '%s\n' "${mode2[@]}" >&3
  for _ in $(seq 1 200); do grep -qF "FILE IN USE ( 57  21 )" "$work/out" && break; sleep 0.05; done
  shows "a letter text cut short" "FILE IN USE ( 57  21 ) TYPE (R)ETRY OR (E)ND"
  cp "$work/LS2.whole" "$work/l/B-APT.LS2"
  printf '%s\n' R E >&3
  exec 3>&-
  wait "$pid" || fail "a letter text cut short, then R: status $?"
  pid=""
  same "a letter text cut short, then R" "$work/l.prn" "$work/ref2.prn"

  # A building count of -1: 57 at the read of the table at start-up; the operator mends the
  # table while the error line waits, in place or by a whole new file put over it, and "R"
  # reads it again: the run prints what the clean office prints.
  for repair in in_place replaced; do
    office m
    rm -f "$work/m.prn"
    cp "$work/m/A-APT.TAB" "$work/TAB.whole"
    python3 - "$work/m/A-APT.TAB" <<'PY'
import sys
with open(sys.argv[1], "r+b") as table:
    table.write((-1).to_bytes(2, "little", signed=True))
PY
    rm -f "$work/in"
    mkfifo "$work/in"
    timeout 20 "$renewals" --printer "$work/m.prn" --menu-program true "$work/m/" <"$work/in" >"$work/out" 2>&1 &
    pid=$!
    exec 3>"$work/in"
    for _ in $(seq 1 200); do grep -qF "FILE IN USE ( 57  2 )" "$work/out" && break; sleep 0.05; done
    shows "a building count of -1 ($repair)" "FILE IN USE ( 57  2 ) TYPE (R)ETRY OR (E)ND"
    if [ "$repair" = in_place ]; then
      python3 - "$work/m/A-APT.TAB" "$work/TAB.whole" <<'PY'
import sys
with open(sys.argv[2], "rb") as whole, open(sys.argv[1], "r+b") as table:
    table.write(whole.read(2))
PY
    else
      cp "$work/TAB.whole" "$work/m/A-APT.TAB.new"
      mv "$work/m/A-APT.TAB.new" "$work/m/A-APT.TAB"
    fi
    printf '%s\n' R "${mode1_all[@]}" E >&3
    exec 3>&-
    wait "$pid" || fail "a building count of -1 ($repair), then R: status $?"
    pid=""
    [ "$(grep -cF "FILE IN USE ( 57  2 )" "$work/out")" = 1 ] ||
      fail "a building count of -1 ($repair): the error line came back after R"
    same "a building count of -1 ($repair), then R" "$work/m.prn" "$work/ref_all.prn"
  done

  # A building count of 32767: a run over every building scans to the last and ends as the
  # demo's six buildings print.
  office c
  python3 - "$work/c/A-APT.TAB" <<'PY'
import sys
path = sys.argv[1]
table = bytearray(open(path, "rb").read())
table[0:2] = (32767).to_bytes(2, "little")
open(path, "wb").write(table)
PY
  session c "${mode1_all[@]}" E
  [ "$status" -eq 0 ] || fail "a building count of 32767: status $status"
  same "a building count of 32767" "$work/c.prn" "$work/ref_all.prn"

  # Tenant names that hold a printer-language job switch, a form feed and a reset: printed as
  # blanks, the same letters and pages as the clean run; the file keeps its bytes.
  office n
  python3 - "$work/n/A-APT.1" <<'PY'
import sys
path = sys.argv[1]
tenants = bytearray(open(path, "rb").read())
name = b"\x1b%-12345X@PJL\x0c\x1bE"
for account in range(10, len(tenants) // 256 + 1):
    at = (account - 1) * 256 + 8
    tenants[at:at + len(name)] = name
open(path, "wb").write(tenants)
PY
  cp "$work/n/A-APT.1" "$work/n-tenants"
  session n "${mode1[@]}" E
  python3 - "$work/n.prn" "$work/ref1.prn" <<'PY' || fail "tenant names holding control sequences"
import sys
printed, clean = (open(p, "rb").read() for p in sys.argv[1:])
if b"\x1b" in printed:
    sys.exit("an escape reached the printer")
if printed.count(b"\x0c") != clean.count(b"\x0c"):
    sys.exit("the form feeds differ from the clean run's")
if b" %-12345X@PJL  E" not in printed:
    sys.exit("the name is not printed with blanks for its control bytes")
PY
  same "tenant names holding control sequences: the file" "$work/n/A-APT.1" "$work/n-tenants"
}

case "$group" in
  links) group_links ;;
  pipes) group_pipes ;;
  damaged)
    clean ref1 "${mode1[@]}"
    group_damaged
    ;;
  *) echo "unknown group $group"; exit 2 ;;
esac
if [ "$failures" -ne 0 ]; then exit 1; fi
echo "shared folder ($group) passed"
