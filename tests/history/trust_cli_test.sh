#!/usr/bin/env bash
# The history's files that another user of the office folder made, as the operator meets them
# in the program and the data tool: one line that names the file and why, status 2 from the
# tool, no history for the program's session (a mode-3 update stops at the error line at
# ( 70  40 )), and every file of the history as it was. Then a colleague who may only read the
# folder reads the history. Two accounts are played by setpriv (run as root); else skipped (77).
# Usage: trust_cli_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$1
data_tool=$2
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIP: two user accounts need root and setpriv"
  exit 77
fi
work=$(mktemp -d)
swapper=""
trap '[ -z "$swapper" ] || kill "$swapper" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
# The programs where the other accounts can run them: the build tree may lie in a folder only
# its owner can enter (a clone under an administrator's home).
mkdir -m 755 "$work/bin"
for program in renewals data_tool; do
  cp "${!program}" "$work/bin/" && printf -v "$program" '%s' "$work/bin/$(basename "${!program}")"
done
mkdir -m 777 "$work/out" "$work/home"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

operator=(setpriv --reuid=1001 --regid=1500 --clear-groups env HOME="$work/home")
colleague=(setpriv --reuid=1002 --regid=1500 --clear-groups env HOME="$work/home")
reader=(setpriv --reuid=1003 --regid=1600 --clear-groups env HOME="$work/home")
mode2=(2 1 1 N ABG "" 01/31/27 3 5 Y 1 1 Y)
mode3=(3 1 1 N ABG "" 01/31/27 Y 5 10 1.5 1 Y)

office() {  # a fresh demo office of the operator's in $work/office/, its folder the group's
  rm -rf "$work/office"
  mkdir "$work/office"
  "$data_tool" demo "$work/office/" >/dev/null
  chown -R 1001:1500 "$work/office"
  chmod 775 "$work/office"
}
session() {  # session ANSWERS...: the operator's whole session; screen in out/screen, words in out/err
  rm -f "$work/out/printer"
  set +e
  printf '%s\n' "$@" E | timeout 20 "${operator[@]}" "$renewals" --printer "$work/out/printer" \
    --menu-program true "$work/office/" >"$work/out/screen" 2>"$work/out/err"
  status=$?
  set -e
  [ "$status" -ne 124 ] || fail "the program waited until it was ended"
}
files() { (cd "$work/office" && for f in RENEWALS.DB*; do [ -e "$f" ] && echo "$f $(cksum <"$f")"; done) || true; }
# tool WHO COMMAND...: the data tool as WHO; status in status, standard error in out/err
tool() {
  local who=$1
  shift
  set +e
  case $who in
    operator) "${operator[@]}" "$data_tool" "$@" >"$work/out/report" 2>"$work/out/err" ;;
    reader) "${reader[@]}" "$data_tool" "$@" >"$work/out/report" 2>"$work/out/err" ;;
  esac
  status=$?
  set -e
}
# refused WHAT LINE: every command of the tool on the history ends with LINE and status 2
refused() {
  local what=$1 line=$2
  for command in runs history due "undo --dry-run 1" "undo 1"; do
    # shellcheck disable=SC2086
    tool operator $command "$work/office/"
    [ "$status" -eq 2 ] || fail "$what: $command ended with status $status, not 2"
    [ "$(cat "$work/out/err")" = "renewals-data: $line" ] ||
      fail "$what: $command said [$(cat "$work/out/err")], not the one line [renewals-data: $line]"
  done
}

# A colleague's empty RENEWALS.DB, made before the office's first run.
office
"${colleague[@]}" sh -c "umask 0; : >'$work/office/RENEWALS.DB'"
before=$(files)
refused "his empty history" "RENEWALS.DB: owned by uid 1002, not by the office's owner"
session "${mode3[@]}"
grep -qF "FILE IN USE ( 70  40 )" "$work/out/screen" || fail "a mode-3 update over his history: no error line at 70 40"
grep -qF "RENEWALS.DB: owned by uid 1002, not by the office's owner" "$work/out/err" ||
  fail "the error line's words do not name his file: $(cat "$work/out/err")"
session "${mode2[@]}"
grep -qxF "RENEWALS.DB: owned by uid 1002, not by the office's owner" "$work/out/screen" ||
  fail "a run that updates nothing does not say which file is not trusted"
[ "$(grep -c "NO HISTORY IS KEPT" "$work/out/screen")" -eq 1 ] || fail "the run does not say once that no history is kept"
[ -s "$work/out/printer" ] || fail "the run did not go on to print its letters"
[ "$(files)" = "$before" ] || fail "his history changed: $(files)"

# A colleague's hot journal beside the operator's history.
office
session "${mode2[@]}"
tool operator runs "$work/office/"
[ "$status" -eq 0 ] || fail "the operator's history cannot be read: $(cat "$work/out/err")"
grep -q "AUTOMATIC" "$work/out/report" || fail "the operator's run is not in the history"
cp "$work/office/RENEWALS.DB" "$work/out/forged"
"${colleague[@]}" sh -c "umask 0; head -c 4096 /dev/urandom | { printf '\331\325\005\371\040\241\143\327'; cat; } >'$work/office/RENEWALS.DB-journal'"
before=$(files)
refused "his hot journal" "RENEWALS.DB-journal: owned by uid 1002, not by the office's owner"
session "${mode3[@]}"
grep -qF "FILE IN USE ( 70  40 )" "$work/out/screen" || fail "a mode-3 update beside his journal: no error line at 70 40"
[ "$(files)" = "$before" ] || fail "a file of the history changed: $(files)"

# A colleague who may only read the folder reads the history and changes nothing.
office
session "${mode2[@]}"
chmod 755 "$work/office"
before=$(files)
tool reader runs "$work/office/"
[ "$status" -eq 0 ] || fail "a reader of the folder cannot read the history: $(cat "$work/out/err")"
grep -q "AUTOMATIC" "$work/out/report" || fail "the reader does not see the run"
tool reader undo --dry-run 1 "$work/office/"
[ "$status" -eq 0 ] || [ "$status" -eq 4 ] || fail "the reader's undo --dry-run ended with $status: $(cat "$work/out/err")"
[ "$(files)" = "$before" ] || fail "the reader changed the history: $(files)"

# A named pipe that a colleague puts at the journal's name and takes away again, over and over:
# no session and no report waits in an open.
office
session "${mode2[@]}"
"${colleague[@]}" sh -c "while :; do mkfifo '$work/office/RENEWALS.DB-journal' 2>/dev/null; rm -f '$work/office/RENEWALS.DB-journal'; done" &
swapper=$!
hung=0
for round in $(seq 1 20); do
  session "${mode2[@]}"
  [ "$status" -ne 124 ] || hung=$((hung + 1))
  set +e
  timeout 10 "${operator[@]}" "$data_tool" runs "$work/office/" >/dev/null 2>&1
  [ $? -ne 124 ] || hung=$((hung + 1))
  set -e
done
kill "$swapper"
wait "$swapper" 2>/dev/null || true
swapper=""
[ "$hung" -eq 0 ] || fail "$hung of 40 sessions and reports waited in an open beside a named pipe"

if [ "$failures" -ne 0 ]; then
  echo "FAIL: $failures"
  exit 1
fi
echo "each file of another user's refused in one line; a reader reads"
