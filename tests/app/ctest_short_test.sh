#!/usr/bin/env bash
# scripts/ctest-short over a small project of its own: a passing test with a name far longer
# than a line, a failing one and a skipped one. Every line it prints fits 80 columns but the
# failed test's own output; the closing lines are CTest's; its exit status is CTest's.
# Usage: ctest_short_test.sh SOURCE-DIR
set -euo pipefail
source_dir=$1
command -v cmake >/dev/null && command -v ctest >/dev/null || { echo "SKIP: no cmake"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

long=$(printf 'AVeryLongNameOfATestThatTellsWhatItChecks%.0s' 1 2 3 4)
cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(short NONE)
enable_testing()
add_test(NAME Suite.${long}/7 COMMAND true)
add_test(NAME Suite.Fails COMMAND sh -c "echo the output of a failed test that is itself longer than eighty columns, kept whole; exit 1")
add_test(NAME Suite.Skipped COMMAND sh -c "exit 77")
set_tests_properties(Suite.Skipped PROPERTIES SKIP_RETURN_CODE 77)
CMAKE
cmake -S "$work" -B "$work/build" >/dev/null
set +e
(cd "$work/build" && "$source_dir/scripts/ctest-short" --output-on-failure -j 2) >"$work/out.txt" 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "a failed test left the status 0"
grep -q 'tests passed, 1 tests failed out of 3' "$work/out.txt" || fail "no closing line: $(cat "$work/out.txt")"
grep -q 'the output of a failed test that is itself longer than eighty columns, kept whole' "$work/out.txt" \
  || fail "the failed test's output is not shown whole"
grep -Eq '^ +[0-9]+/3 +Passed .*Suite\.AVeryLong.*\.\.\..*Checks/7$' "$work/out.txt" \
  || fail "the long name is not cut in its middle: $(cat "$work/out.txt")"
grep -Eq '^ +[0-9]+/3 +Failed .*Suite\.Fails$' "$work/out.txt" || fail "no line for the failed test"
grep -Eq '^ +[0-9]+/3 +Not Run .*Suite\.Skipped$|^ +[0-9]+/3 +Skipped .*Suite\.Skipped$' "$work/out.txt" \
  || fail "no line for the skipped test: $(cat "$work/out.txt")"
grep -q 'Start ' "$work/out.txt" && fail "the lines of tests starting are shown"
while IFS= read -r line; do
  case "$line" in *"kept whole"*) continue ;; esac
  [ "${#line}" -le 80 ] || fail "a line of ${#line} columns: $line"
done <"$work/out.txt"

# The builds of make say what they build, not every directory CMake's own makes enter.
make -s -C "$source_dir" -n -p run 2>/dev/null | grep -E '^MAKEFLAGS' | grep -q -- 'no-print-directory' \
  || fail "the Makefile's builds print the directories they enter"

[ "$failures" -eq 0 ] || exit 1
echo "ctest-short fits 80 columns"
