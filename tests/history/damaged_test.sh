#!/usr/bin/env bash
# A history with a colleague's trigger is refused by the program's start (one line, status 2,
# before the terminal is taken) and by every report of the data tool, and left as it was.
# A history whose pages are damaged (bytes flipped inside the tenants' table, which the start
# does not read) refuses a mode-3 update before its first letter: the error line of the
# history's open, nothing printed, no tenant record written; a run that writes no tenant file
# still prints. The same update on the same history undamaged prints and rewrites.
# Usage: damaged_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$1
data_tool=$2
command -v python3 >/dev/null || { echo "SKIP: python3 is needed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/base"
"$data_tool" demo "$work/base/" >/dev/null
printf '%s\n' 2 A N ABG '' 01/31/27 3 5 Y 1 1 Y |
  "$renewals" --printer "$work/letters.prn" --menu-program '' "$work/base/" >/dev/null 2>&1 || fail "the letters run"
# The log folded in, so that the bytes flipped are the table's own.
python3 -c "import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute('PRAGMA wal_checkpoint(TRUNCATE)')" \
  "$work/base/RENEWALS.DB"
rm -f "$work/base/RENEWALS.DB-wal" "$work/base/RENEWALS.DB-shm"

update() {  # update FOLDER: the mode-3 update of every building, E at an error line
  rm -f "$work/update.prn"
  printf '%s\n' 3 A N ABG "" 01/31/27 Y 3 0 N 1 Y E |
    "$renewals" --printer "$work/update.prn" --menu-program '' "$1/" >"$work/out" 2>"$work/err" || true
}
sums() { (cd "$1" && md5sum A-APT.*); }

# Undamaged: the update prints and rewrites.
rm -rf "$work/clean" && cp -r "$work/base" "$work/clean"
update "$work/clean"
[ -s "$work/update.prn" ] || fail "the undamaged update printed nothing: $(cat "$work/err")"
[ "$(sums "$work/clean")" != "$(sums "$work/base")" ] || fail "the undamaged update rewrote no record"

# Damaged inside the tenants' table.
rm -rf "$work/office" && cp -r "$work/base" "$work/office"
python3 - "$work/office/RENEWALS.DB" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
root = db.execute("SELECT rootpage FROM sqlite_schema WHERE name = 'tenants'").fetchone()[0]
size = db.execute("PRAGMA page_size").fetchone()[0]
db.close()
data = bytearray(open(sys.argv[1], "rb").read())
for at in range((root - 1) * size + 8, (root - 1) * size + 72):
    data[at] ^= 0x5A
open(sys.argv[1], "wb").write(data)
PY
before=$(sums "$work/office")
"$data_tool" runs "$work/office/" >/dev/null 2>&1 || fail "the start's check already refuses it: the test damages the wrong place"
update "$work/office"
grep -aq "( 57  40 ) TYPE (R)ETRY OR (E)ND" "$work/out" || fail "no error line at the history's open: $(tail -c 300 "$work/out")"
grep -q "RENEWALS.DB is damaged" "$work/err" || fail "standard error does not say the history is damaged: $(cat "$work/err")"
[ -s "$work/update.prn" ] && fail "the update printed $(wc -c <"$work/update.prn") bytes on a damaged history"
[ "$(sums "$work/office")" = "$before" ] || fail "the update rewrote a record on a damaged history"

# A run that writes no tenant file is not stopped by it.
rm -f "$work/letters.prn"
printf '%s\n' 2 A N ABG '' 01/31/27 3 5 Y 1 1 Y E |
  "$renewals" --printer "$work/letters.prn" --menu-program '' "$work/office/" >/dev/null 2>&1 || true
[ -s "$work/letters.prn" ] || fail "a letters run on the damaged history printed nothing"
# A colleague's trigger that would drop every image.
rm -rf "$work/office" && cp -r "$work/base" "$work/office"
python3 -c "import sqlite3, sys; sqlite3.connect(sys.argv[1]).executescript(
  'CREATE TRIGGER keep_nothing BEFORE INSERT ON rewrites BEGIN SELECT RAISE(IGNORE); END;')" "$work/office/RENEWALS.DB"
held=$(md5sum <"$work/office/RENEWALS.DB")
rm -f "$work/update.prn"
status=0
printf '%s\n' 3 A N ABG "" 01/31/27 Y 3 0 N 1 Y E |
  "$renewals" --printer "$work/update.prn" --menu-program '' "$work/office/" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "the start on a history with a trigger: status $status"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "RENEWALS.DB is not a history of this program: it holds a trigger keep_nothing" "$work/err" ||
  fail "the start's refusal: $(cat "$work/err")"
[ -e "$work/update.prn" ] && fail "the refused start printed"
for report in runs history "undo --dry-run 1"; do
  # shellcheck disable=SC2086
  "$data_tool" $report "$work/office/" >/dev/null 2>"$work/err" && fail "$report read a history with a trigger"
  grep -q "not a history of this program" "$work/err" || fail "$report: $(cat "$work/err")"
done
[ "$(md5sum <"$work/office/RENEWALS.DB")" = "$held" ] || fail "the refused history was changed"
echo "PASS"
