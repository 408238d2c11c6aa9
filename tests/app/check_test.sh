#!/usr/bin/env bash
# Check runs and lists of tenants through the program itself, scripted: a check run of every
# mode leaves the printer destination not created (a print command not started) and every
# data file byte for byte, the history aside, which records it as a check run; a list of
# tenants that cannot be read is refused at start-up with one line.
# Usage: check_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
renewals=$1
data_tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/base"
"$data_tool" demo "$work/base/" >/dev/null
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One run of each mode as the operator answers it, and the letter editor.
modes=(
  "1 A N ABG '' 01/31/27 3 5 0 Y 1 0 Y R N Y E"
  "1 A N ABG '' 01/31/27 3 5 0 Y 1 0 Y L 1 150 Y 150 N E"
  "2 A N ABG '' 01/31/27 3 5 Y 1 1 Y E"
  "3 A N ABG '' 01/31/27 Y 5 10 1.5 1 Y E"
  "3 A N ABG '' 01/31/27 N 5 10 1.5 1 Y E"
  "4 A N ABG '' 01/31/27 2 5 3 Y E"
  "5 A N 01/31/27 250 Y E"
  "6 A N ABG '' 01/31/27 3 5 N 1 1 0 Y 1 M E"
)
for answers in "${modes[@]}"; do
  for printer in file command; do
    rm -rf "$work/office" "$work/out.prn" "$work/ran"
    cp -r "$work/base" "$work/office"
    destination="$work/out.prn"
    [ "$printer" = command ] && destination="|touch $work/ran; cat >$work/out.prn"
    eval "set -- $answers"
    status=0
    printf '%s\n' "$@" | "$renewals" --check --phone 212-555-0100 --printer "$destination" --menu-program '' "$work/office/" \
      >"$work/out" 2>"$work/err" || status=$?
    what="mode $1 ($answers) to a $printer"
    [ "$status" -eq 0 ] || fail "$what: status $status: $(cat "$work/err")"
    [ -e "$work/out.prn" ] && fail "$what: the printer destination was created"
    [ -e "$work/ran" ] && fail "$what: the print command was started"
    for file in "$work/base"/*; do
      cmp -s "$file" "$work/office/$(basename "$file")" || fail "$what: $(basename "$file") changed"
    done
    extra=$(cd "$work/office" && ls | grep -v -e '^A-APT' -e '^B-APT' -e '^RENEWALS.DB' || true)
    [ -z "$extra" ] || fail "$what: files written: $extra"
    [ "$(grep -c 'CHECK RUN: NOTHING IS PRINTED AND NO RECORD IS WRITTEN' "$work/err")" = 1 ] ||
      fail "$what: standard error does not say it once: $(cat "$work/err")"
    grep -q "^CHECK RUN OF MODE $1: NOTHING WAS PRINTED, NO RECORD WRITTEN$" "$work/out" || fail "$what: no review"
    grep -q "^TOTAL [0-9]* TENANTS, [0-9]* PAGES" "$work/out" || fail "$what: no total line"
    # The history: one run, a check run that rewrote nothing.
    "$data_tool" runs --format json "$work/office/" >"$work/runs.json"
    python3 - "$work/runs.json" "$1" <<'PY' || fail "$what: the history: $(cat "$work/runs.json")"
import json, sys
runs = json.load(open(sys.argv[1]))
assert len(runs) == 1, runs
run = runs[0]
assert run["check"] == 1 and run["updates"] == 0 and run["records_rewritten"] == 0, run
assert run["mode"] == int(sys.argv[2]) and run["outcome"] == "completed", run
assert run["tenants_printed"] > 0, run
PY
    "$data_tool" runs "$work/office/" | grep -q "^   1 $1 CHECK " || fail "$what: the runs table shows no CHECK"
  done
done

# A preview asked for is still written: what the check run would have printed.
rm -rf "$work/office" "$work/out.prn" "$work/check.pdf" && cp -r "$work/base" "$work/office"
printf '%s\n' 2 A N ABG '' 01/31/27 3 5 Y 1 1 Y E |
  "$renewals" --check --preview "$work/check.pdf" --printer "$work/out.prn" --menu-program '' "$work/office/" \
    >"$work/out" 2>"$work/err" || fail "the check run with a preview: $(cat "$work/err")"
[ -e "$work/out.prn" ] && fail "the check run with a preview created the printer destination"
head -c 5 "$work/check.pdf" 2>/dev/null | grep -q '%PDF-' || fail "the check run wrote no preview"

# Without --check the same run prints, and the table shows no CHECK.
rm -rf "$work/office" "$work/out.prn" && cp -r "$work/base" "$work/office"
printf '%s\n' 2 A N ABG '' 01/31/27 3 5 Y 1 1 Y E |
  "$renewals" --printer "$work/out.prn" --menu-program '' "$work/office/" >"$work/out" 2>"$work/err"
[ -s "$work/out.prn" ] || fail "the run without --check printed nothing"
[ -s "$work/err" ] && fail "the run without --check wrote on standard error: $(cat "$work/err")"
grep -q "CHECK" "$work/out" && fail "the run without --check shows a check"
"$data_tool" runs "$work/office/" | grep -q " CHECK " && fail "a run without --check shows as a check run"

# A list that cannot be read: one line, status 2, nothing else done.
for list in "" "12" "0-10" "12-9" "12-20..10" "12-10," "x-y" "1-10;1-11"; do
  rm -rf "$work/office" "$work/out.prn" && cp -r "$work/base" "$work/office"
  status=0
  printf 'E\n' | "$renewals" --only "$list" --printer "$work/out.prn" --menu-program '' "$work/office/" \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "--only '$list': status $status"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "--only '$list': standard error: $(cat "$work/err")"
  grep -q "^renewals: --only takes" "$work/err" || fail "--only '$list': $(cat "$work/err")"
  [ -s "$work/out" ] && fail "--only '$list': the session started"
  [ -e "$work/office/RENEWALS.DB" ] && fail "--only '$list': the history was created"
done

# A reprint of one tenant: its letter alone.
rm -rf "$work/office" "$work/out.prn" && cp -r "$work/base" "$work/office"
printf '%s\n' 2 A N ABG '' 01/31/27 3 5 Y 1 1 Y E |
  "$renewals" --only 1-12 --printer "$work/out.prn" --menu-program '' "$work/office/" >"$work/out" 2>"$work/err"
"$data_tool" history --format csv "$work/office/" >"$work/history.csv"
[ "$(tail -n +2 "$work/history.csv" | wc -l)" = 1 ] || fail "--only 1-12: tenants handled: $(cat "$work/history.csv")"
grep -q "O'BRIEN" "$work/out.prn" || fail "--only 1-12: the tenant's letter was not printed"

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
