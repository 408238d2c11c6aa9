#!/usr/bin/env bash
# Two programs running mode-3 updates on different buildings of one office at once, and the
# data tool reading the history meanwhile: every row of both runs is in the history, as each
# run alone records it, and no report saw a run half written.
# Usage: concurrent_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$1
data_tool=$2
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

mkdir -p "$work/base"
"$data_tool" demo --full --buildings 40 "$work/base/" >/dev/null
update() {  # update FROM THRU: the answers of an update over those buildings
  printf '%s\n' 3 "$1" "$2" N ABG "" 06/30/27 Y 3 0 N 1 Y
}
update 1 20 >"$work/low.answers"
update 21 40 >"$work/high.answers"

# Each run alone, one after the other, on its own copy: the rows it records.
cp -r "$work/base" "$work/alone"
for part in low high; do
  "$renewals" --printer "$work/alone-$part.prn" --menu-program true "$work/alone/" <"$work/$part.answers" >/dev/null
done
"$data_tool" history --format csv "$work/alone/" >"$work/alone.csv"

# Both at once, on one copy, and the reports meanwhile.
cp -r "$work/base" "$work/office"
for part in low high; do
  "$renewals" --printer "$work/$part.prn" --menu-program true "$work/office/" <"$work/$part.answers" \
    >"$work/$part.out" 2>&1 &
  pids+=($!)
done
reports=0
half=0
while kill -0 "${pids[0]}" 2>/dev/null || kill -0 "${pids[1]}" 2>/dev/null; do
  if "$data_tool" runs --format csv "$work/office/" >"$work/runs.csv" 2>"$work/report.err" &&
     "$data_tool" history --format csv "$work/office/" >"$work/seen.csv" 2>>"$work/report.err"; then
    reports=$((reports + 1))
    # A run that has ended shows all its rows (the two reports are read one after the other,
    # so a run may end between them, never the other way round).
    # The fields by the names of the header row.
    while IFS=, read -r run ended printed; do
      [ -z "$ended" ] && continue
      rows=$(awk -F, -v r="$run" '$1 == r' "$work/seen.csv" | wc -l)
      [ "$rows" -ge "$printed" ] || half=$((half + 1))
    done < <(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) field[$i] = i; next }
                      { sub(/\r$/, ""); print $field["run"] "," $field["ended"] "," $field["tenants_printed"] }' \
               "$work/runs.csv")
  else
    echo "FAIL: a report failed while the runs went on: $(cat "$work/report.err")"
    exit 1
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || { echo "FAIL: a run did not end well"; cat "$work"/*.out; exit 1; }; done
pids=()

failures=0
[ "$half" -eq 0 ] || { echo "FAIL: $half reports showed an ended run without all its rows"; failures=$((failures + 1)); }
completed=$("$data_tool" runs --format csv "$work/office/" | grep -c ',completed,')
[ "$completed" -eq 2 ] || { echo "FAIL: $completed runs completed, not 2"; failures=$((failures + 1)); }
"$data_tool" history --format csv "$work/office/" >"$work/together.csv"
# The same rows, apart from the run numbers and their times: sorted by building and account.
rows() { tail -n +2 "$1" | cut -d, -f4- | sort; }
if ! cmp -s <(rows "$work/alone.csv") <(rows "$work/together.csv"); then
  echo "FAIL: the rows of the runs at once differ from the rows of each run alone"
  diff <(rows "$work/alone.csv") <(rows "$work/together.csv") | head -5
  failures=$((failures + 1))
fi
for name in $(cd "$work/base" && ls A-APT.*); do
  cmp -s "$work/alone/$name" "$work/office/$name" || { echo "FAIL: $name differs"; failures=$((failures + 1)); }
done
echo "two runs at once, $(($(wc -l <"$work/together.csv") - 1)) tenants recorded, $reports reports read meanwhile"
[ "$failures" -eq 0 ]
