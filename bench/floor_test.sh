#!/usr/bin/env bash
# The benchmarks' floor: the pipe floor hands every byte to the command and fails with it,
# also with its writes spaced like a run's pages, the update floor rewrites the records it is
# given as they were (and flushes), and a records list that names a missing file or a record
# beyond the end of its file is refused.
#   floor_test.sh FLOOR DATA-TOOL
set -euo pipefail
floor=$1
data_tool=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/renewals-floor-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$data_tool" demo "$work/office/" >/dev/null
cp -r "$work/office" "$work/before"

# The page floor through a command: every byte reaches it, in pieces or in blocks.
for writes in 7 1000 ""; do
  rm -f "$work/count"
  "$floor" "$work/office/" 100003 "|wc -c > '$work/count'" $writes >/dev/null || fail "pipe floor, $writes writes"
  [ "$(tr -d ' ' <"$work/count")" = 100003 ] || fail "pipe floor, $writes writes: $(cat "$work/count") bytes"
done
# A command that fails fails the floor: its figure would mean nothing.
if "$floor" "$work/office/" 1000 "|cat >/dev/null; exit 3" 5 >/dev/null 2>&1; then fail "a failed command passed"; fi

# The floor spaced like a run's pages: every byte still reaches the command, each write at
# least the spacing after the one before (the floor says how far apart they came); a spacing
# that is no number, or one without a number of writes, is refused.
for spacing in 0.5 200; do
  rm -f "$work/count"
  said=$("$floor" --spaced "$spacing" "$work/office/" 100003 "|wc -c > '$work/count'" 40) ||
    fail "spaced pipe floor, $spacing us"
  [ "$(tr -d ' ' <"$work/count")" = 100003 ] || fail "spaced pipe floor, $spacing us: $(cat "$work/count") bytes"
  apart=$(sed -n 's/.* in 40 writes, \([0-9.]*\) us apart$/\1/p' <<<"$said")
  [ -n "$apart" ] || fail "spaced pipe floor, $spacing us: it said \"$said\""
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= float(sys.argv[2]) else 1)" "${apart:-0}" "$spacing" ||
    fail "spaced pipe floor, $spacing us: writes only $apart us apart"
done
for bad in "--spaced x" "--spaced -1" "--spaced 5us" "--spaced 2000000"; do
  # shellcheck disable=SC2086
  if "$floor" $bad "$work/office/" 1000 "$work/out" 4 >/dev/null 2>&1; then fail "floor $bad passed"; fi
done
if "$floor" --spaced 5 "$work/office/" 1000 "$work/out" >/dev/null 2>&1; then fail "a spacing without writes passed"; fi

# The update floor: records of two buildings, written back as they were, the output whole.
printf 'A-APT.1 10 256\nA-APT.1 12 256\nA-APT.2 11 256\n' >"$work/records.txt"
touch -d '2001-01-01' "$work/office/A-APT.1" "$work/office/A-APT.2"
"$floor" "$work/office/" 50000 "$work/out" 4 "$work/records.txt" >/dev/null || fail "update floor"
[ "$(stat -c %s "$work/out")" = 50000 ] || fail "update floor: $(stat -c %s "$work/out") bytes printed"
for f in A-APT.1 A-APT.2; do
  cmp -s "$work/office/$f" "$work/before/$f" || fail "update floor changed $f"
  [ "$(stat -c %Y "$work/office/$f")" -gt "$(date -d '2001-01-02' +%s)" ] || fail "update floor did not write $f"
done
# A list the reading of the office cannot serve: a missing file, a record past the end of its
# file, or one that the end cuts.
records=$(($(stat -c %s "$work/office/A-APT.1") / 256))
for list in 'A-APT.9 10 256' "A-APT.1 $((records + 1)) 256" "A-APT.1 $records 300"; do
  printf '%s\n' "$list" >"$work/bad.txt"
  if "$floor" "$work/office/" 1000 "$work/out" 4 "$work/bad.txt" >/dev/null 2>"$work/bad.err"; then
    fail "the records list '$list' passed"
  fi
  grep -q 'is not in the file' "$work/bad.err" || fail "the records list '$list': $(cat "$work/bad.err")"
done

[ "$failures" -eq 0 ] || exit 1
echo "floor: pipe and update floors as expected"
