#!/usr/bin/env bash
# The benchmarks' script refuses what it cannot time before it writes anything: counts that
# are no counts, an office of no buildings or of more than the files allow, an unknown
# argument; and its help names every option.
#   run_benchmarks_test.sh RUN-BENCHMARKS
set -euo pipefail
script=$1
err=$(mktemp "${TMPDIR:-/tmp}/renewals-rb-test-XXXXXX")
trap 'rm -f "$err"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Arguments, and the words the refusal must hold.
cases=(
  "--buildings 0|0 is no count"
  "--buildings 199|an office has 1 to 198 buildings"
  "--buildings ten|ten is no count"
  "--buildings -5|-5 is no count"
  "--runs 0|0 is no count"
  "--rounds 2x|2x is no count"
  "--fast|unknown argument --fast"
)
for entry in "${cases[@]}"; do
  args=${entry%%|*}
  words=${entry#*|}
  status=0
  # shellcheck disable=SC2086
  # No temporary folder to write into: a run that got past its arguments fails otherwise.
  TMPDIR=/nonexistent "$script" $args >/dev/null 2>"$err" || status=$?
  [ "$status" -eq 2 ] || fail "$args: exit status $status, not 2"
  grep -qF -- "$words" "$err" || fail "$args: $(cat "$err")"
done

help=$("$script" --help)
for option in --build --runs --rounds --buildings --keep; do
  grep -qF -- "$option" <<<"$help" || fail "the help names no $option"
done

[ "$failures" -eq 0 ] || exit 1
echo "run-benchmarks: its arguments refused and its help as expected"
