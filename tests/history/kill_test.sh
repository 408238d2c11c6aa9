#!/usr/bin/env bash
# A mode-3 update run over an office whose every account is taken, killed with SIGKILL at each
# write and flush of its tenant files and its history in turn, then the undo of that run: the
# tenant files are afterwards byte for byte as before the run. Before the undo the history's
# rows are checked against what the kill left (kill_rows.py): the tenants it holds as printed
# are the letters whole in the printer output, less at most those of the buildings still in
# flight, and those it holds as rewritten have records that changed. The writes and flushes are
# counted in a first run through the system-call injector (kill_points.cpp), which then kills
# each later run right before the write or flush asked for.
#
# Usage: kill_test.sh RENEWALS RENEWALS-DATA KILL-POINTS-LIBRARY BUILDINGS [KILLS]
#   BUILDINGS  the office's buildings (renewals-data demo --full --buildings N)
#   KILLS      kill at this many points spread evenly over the run (its first and last
#              included) instead of at every one
set -euo pipefail
renewals=$1
data_tool=$2
library=$3
buildings=$4
kills=${5:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)

mkdir -p "$work/base"
"$data_tool" demo --full --buildings "$buildings" "$work/base/" >/dev/null
# The update over every building for the leases expiring in June 2027: 3%, no parking increase,
# no recurring charge, security 1 times the new rent. The input ends at the mode menu.
printf '%s\n' 3 A N ABG "" 06/30/27 Y 3 0 N 1 Y >"$work/answers"

# A program built with AddressSanitizer wants its runtime first among the preloaded libraries;
# the injector comes first here, which is harmless: it only counts and kills.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

office_files() { (cd "$1" && ls A-APT.* B-APT.* 2>/dev/null); }

# The run to count its writes and flushes.
rm -rf "$work/office" && cp -r "$work/base" "$work/office"
KILL_POINTS_DIR="$work/office" KILL_POINTS_COUNT="$work/count" LD_PRELOAD="$library" \
  "$renewals" --printer "$work/count.prn" "$work/office/" <"$work/answers" >"$work/count.out" 2>&1 || {
  echo "FAIL: the run to count its writes did not end well"; tail -5 "$work/count.out"; exit 1; }
points=$(cat "$work/count")
cp -r "$work/office" "$work/counted"
# The rows a kill may lose: those of the tenants since the last commit point. With no question
# in the scan these are the buildings in flight: up to 16 whose images wait for their commit
# (OpenFiles::most_waiting), 8 more merged into the commit under way (RunHistory::images_merged),
# the building being scanned and the one whose rows wait to go with the next batch. The bound is
# that many buildings of the most tenants any building of the office has.
"$data_tool" history --format csv "$work/office/" >"$work/count.csv"
most=$(python3 -c 'import csv, collections, sys
rows = csv.DictReader(open(sys.argv[1], newline=""))
print(max(collections.Counter(r["building"] for r in rows).values()))' "$work/count.csv")
bound=$(( (16 + 8 + 2) * most ))
letters=$(tr -cd '\f' <"$work/count.prn" | wc -c)
printed=$("$data_tool" runs --format csv "$work/office/" | awk -F, 'NR == 2 {print $(NF-2)}' | tr -d '\r')
[ "$letters" -eq "$printed" ] || { echo "FAIL: $letters letters in the printer output for $printed tenants printed"; exit 1; }
rewritten=$("$data_tool" runs --format csv "$work/office/" | awk -F, 'NR == 2 {print $NF}' | tr -d '\r')
[ "$rewritten" -gt 0 ] || { echo "FAIL: the run rewrote no record"; exit 1; }
[ "$points" -gt "$rewritten" ] || { echo "FAIL: $points writes and flushes counted for $rewritten records"; exit 1; }

if [ "$kills" -gt 0 ] && [ "$kills" -lt "$points" ]; then
  at=$(awk -v n="$points" -v k="$kills" 'BEGIN { for (i = 0; i < k; i++) print 1 + int(i * (n - 1) / (k - 1)) }')
else
  at=$(seq 1 "$points")
fi

failures=0
tried=0
undone=0
finished=0
for point in $at; do
  rm -rf "$work/office" "$work/killed.prn" && cp -r "$work/base" "$work/office"
  set +e
  # In a subshell of its own, whose word of the kill goes nowhere.
  (KILL_POINTS_DIR="$work/office" KILL_POINTS_AT="$point" LD_PRELOAD="$library" \
    "$renewals" --printer "$work/killed.prn" "$work/office/" <"$work/answers" >/dev/null 2>&1
    ended=$?
    exit $ended) 2>/dev/null
  status=$?
  set -e
  tried=$((tried + 1))
  # The writes of a run vary by a few from one run to the next (the history's commits and the
  # tenant files' flushes run on their own threads): a run may end before a point near its end.
  if [ "$status" -eq 0 ]; then
    finished=$((finished + 1))
  elif [ "$status" -ne 137 ]; then
    echo "FAIL: kill point $point: the run ended with status $status, not by SIGKILL"
    failures=$((failures + 1))
    continue
  fi
  # The run killed: its number, if the history holds it, and its undo. A run killed before
  # its start was committed wrote no record.
  run=$("$data_tool" runs --format csv "$work/office/" 2>"$work/runs.err" | awk -F, 'NR == 2 {print $1}' || true)
  if [ -n "$run" ]; then
    "$data_tool" history --run "$run" --format csv "$work/office/" >"$work/killed.csv"
    if ! python3 "$(dirname "$0")/kill_rows.py" "$work/base" "$work/office" "$work/killed.prn" "$work/killed.csv" \
      "$bound" "$work/counted" >"$work/rows.out" 2>/dev/null; then
      echo "FAIL: kill point $point: the history's rows: $(tr '\n' ';' <"$work/rows.out")"
      failures=$((failures + 1))
      continue
    fi
    set +e
    "$data_tool" undo "$run" "$work/office/" >"$work/undo.out" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
      echo "FAIL: kill point $point: undo $run ended with status $status"; cat "$work/undo.out"
      failures=$((failures + 1))
      continue
    fi
    undone=$((undone + 1))
  elif grep -q "did not finish" "$work/runs.err"; then
    # Killed while a new history was being set up: a report plays back no journal, and no
    # run is recorded yet; the next run finishes it.
    "$renewals" --printer /dev/null "$work/office/" </dev/null >/dev/null 2>&1 || true
    if ! "$data_tool" runs "$work/office/" >/dev/null 2>"$work/runs.err"; then
      echo "FAIL: kill point $point: the history cannot be read after a run: $(cat "$work/runs.err")"
      failures=$((failures + 1))
      continue
    fi
  elif [ -s "$work/runs.err" ]; then
    echo "FAIL: kill point $point: the history cannot be read: $(cat "$work/runs.err")"
    failures=$((failures + 1))
    continue
  fi
  for name in $(office_files "$work/base"); do
    if ! cmp -s "$work/base/$name" "$work/office/$name"; then
      echo "FAIL: kill point $point of $points: $name is not as before the run after the undo of run ${run:-none}"
      failures=$((failures + 1))
      break
    fi
  done
done

echo "$points writes and flushes in the run ($rewritten records rewritten); killed at $tried of them" \
  "($finished runs ended before their point), $undone undone"
if [ "$failures" -ne 0 ]; then
  echo "FAIL: $failures kill points"
  exit 1
fi
echo "every tenant file as before the run after each kill and undo; the history's rows within $bound tenants of the letters"
