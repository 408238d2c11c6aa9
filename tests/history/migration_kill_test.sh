#!/usr/bin/env bash
# The version-1 history that the program released with it wrote (tests/history/fixtures/v1,
# with the tenant files its mode-3 update left), brought to version 2 by the program's start,
# killed with SIGKILL at each write and flush of the office's files in turn (kill_points.cpp).
# After every kill the history is whole in one version: version 1 as it was, or version 2 with
# every row of version 1 and nothing else (the file is in WAL mode, as on a local disk, so the
# commit is its log's last frame); a report reads it, and the next start brings it to
# version 2 whole; the run it holds is then undone.
#
# Usage: migration_kill_test.sh RENEWALS RENEWALS-DATA KILL-POINTS-LIBRARY FIXTURE-FOLDER
set -euo pipefail
renewals=$1
data_tool=$2
library=$3
fixture=$4
command -v python3 >/dev/null || { echo "SKIP: python3 is needed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)

mkdir -p "$work/base"
"$data_tool" demo "$work/base/" >/dev/null
cp "$fixture"/RENEWALS.DB "$fixture"/A-APT.* "$work/base/"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

fail() { echo "FAIL: $*"; exit 1; }

# Every row of version 1's tables, its columns only, and the file's version and objects.
cat >"$work/dump.py" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
version = db.execute("PRAGMA user_version").fetchone()[0]
print("version", version)
if len(sys.argv) > 2:
    sys.exit(0)
for (sql,) in db.execute("SELECT sql FROM sqlite_schema ORDER BY type, name"):
    print("schema", repr(sql))
for table in ["runs", "answers", "skipped_buildings", "tenants", "rewrites", "undone"]:
    columns = [row[1] for row in db.execute(f"PRAGMA table_info({table})")]
    if table == "runs":
        columns = [c for c in columns if c not in ("office", "notice_window")]
    for row in db.execute(f"SELECT {', '.join(columns)} FROM {table} ORDER BY rowid" if table in ("runs", "tenants", "rewrites")
                          else f"SELECT {', '.join(columns)} FROM {table} ORDER BY 1, 2"):
        print("row", table, repr(row))
if version == 2:
    for row in db.execute("SELECT run FROM runs WHERE office IS NOT NULL OR notice_window IS NOT NULL"):
        print("a run of version 1 given a version 2 value", row)
    print("answers", db.execute("SELECT COUNT(*) FROM offer_answers").fetchone()[0])
PY
dump() { python3 "$work/dump.py" "$1" | grep -v '^schema'; }
version_of() { python3 "$work/dump.py" "$1" version; }
schema() { python3 "$work/dump.py" "$1" | grep '^schema'; }

# The start to count its writes and flushes, and the two wholes a kill may leave.
rm -rf "$work/office" && cp -r "$work/base" "$work/office"
dump "$work/office/RENEWALS.DB" | tail -n +2 >"$work/rows"
schema "$work/office/RENEWALS.DB" >"$work/schema-1"
KILL_POINTS_DIR="$work/office" KILL_POINTS_COUNT="$work/count" LD_PRELOAD="$library" \
  "$renewals" --printer "$work/out.prn" "$work/office/" </dev/null >"$work/count.out" 2>&1 ||
  fail "the start on the version-1 history did not end well: $(tail -3 "$work/count.out")"
points=$(cat "$work/count")
[ "$points" -gt 2 ] || fail "only $points writes and flushes counted"
[ "$(version_of "$work/office/RENEWALS.DB")" = "version 2" ] || fail "the start did not bring the history to version 2"
schema "$work/office/RENEWALS.DB" >"$work/schema-2"
dump "$work/office/RENEWALS.DB" | tail -n +2 | grep -v '^answers 0$' >"$work/rows-2"
diff -q "$work/rows" "$work/rows-2" >/dev/null || fail "the migration changed a row: $(diff "$work/rows" "$work/rows-2" | head -5)"

versions=""
for point in $(seq 1 "$points"); do
  rm -rf "$work/office" && cp -r "$work/base" "$work/office"
  set +e
  (KILL_POINTS_DIR="$work/office" KILL_POINTS_AT="$point" LD_PRELOAD="$library" \
    "$renewals" --printer "$work/out.prn" "$work/office/" </dev/null >/dev/null 2>&1
    echo $? >"$work/ended") 2>/dev/null
  set -e
  # A report reads what the kill left, without changing it.
  "$data_tool" runs --format csv "$work/office/" >"$work/runs.csv" 2>"$work/runs.err" ||
    fail "kill $point: the report refused the history: $(cat "$work/runs.err")"
  [ "$(grep -c '^[0-9]' "$work/runs.csv")" = 2 ] || fail "kill $point: the report lists $(grep -c '^[0-9]' "$work/runs.csv") runs"
  version=$(version_of "$work/office/RENEWALS.DB")
  schema "$work/office/RENEWALS.DB" >"$work/schema"
  dump "$work/office/RENEWALS.DB" | tail -n +2 | grep -v '^answers 0$' >"$work/rows-now"
  case $version in
    "version 1") cmp -s "$work/schema" "$work/schema-1" || fail "kill $point: version 1, not whole" ;;
    "version 2") cmp -s "$work/schema" "$work/schema-2" || fail "kill $point: version 2, not whole" ;;
    *) fail "kill $point: $version" ;;
  esac
  cmp -s "$work/rows" "$work/rows-now" || fail "kill $point ($version): rows differ: $(diff "$work/rows" "$work/rows-now" | head -5)"
  versions="$versions ${version#version }"
  # The next start finishes the work.
  "$renewals" --printer "$work/out.prn" "$work/office/" </dev/null >/dev/null 2>&1 || fail "kill $point: the next start failed"
  [ "$(version_of "$work/office/RENEWALS.DB")" = "version 2" ] || fail "kill $point: the next start left version 1"
  cmp -s <(schema "$work/office/RENEWALS.DB") "$work/schema-2" || fail "kill $point: the next start left another schema"
done
# A kill before the commit's last write leaves version 1; the start that is not killed (the
# count above) leaves version 2.
case "$versions" in *1*) ;; *) fail "no kill left version 1:$versions" ;; esac

# The version-1 run undone on the migrated history: its records back as the demo has them.
"$data_tool" undo 2 "$work/office/" >"$work/undo.out" || fail "the undo of run 2: $(cat "$work/undo.out")"
"$data_tool" demo "$work/demo/" >/dev/null
for file in A-APT.1 A-APT.2 A-APT.3; do
  cmp -s "$work/office/$file" "$work/demo/$file" || fail "$file is not as before the run after its undo"
done
echo "PASS: $points kill points, each leaving one version whole:$versions"
