#!/usr/bin/env bash
# The print preview of a session, read back with poppler-utils (pdfinfo) and checked with
# qpdf: without them the test cannot run and is reported as skipped (exit status 77).
#  - a mode-1 run writes one sheet per 84-line form printed;
#  - a session that prints mode-1 forms and then mode-4 lease forms keeps each sheet the size
#    of its printer: the forms on 14 7/8 x 14 inch fanfold, the lease forms on letter paper;
#  - the PDF replaces a whole file: a link at its name is replaced, never written through;
#  - a preview that cannot be written (a special file, a missing folder, a full disk, one with
#    no room even for the first byte of the scratch file) is one line and a status that is
#    not 0, and the file that was there stays as it was; renewals-preview on a full disk names
#    the PDF it could not write;
#  - a session whose printer output holds no sheet (a laser run that prints nobody) writes no
#    preview, says so in one line and ends as without --preview: status 0, the menu program
#    started.
# Usage: preview_test.sh RENEWALS RENEWALS-DATA RENEWALS-PREVIEW
set -euo pipefail
renewals=$1
data_tool=$2
preview_tool=$3
command -v pdfinfo >/dev/null || { echo "SKIP: pdfinfo is not installed"; exit 77; }
command -v qpdf >/dev/null || { echo "SKIP: qpdf is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/office"
"$data_tool" demo "$work/office/" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }

mode1='1\nA\nN\nABG\n\n01/31/27\n3\n5\n0\nY\n1\n0\nY\nR\nY\n'
mode4='4\nA\nN\nABG\n\n01/31/27\n2\n3\n5\nY\n'
session() {  # session ANSWERS PREVIEW [status to expect]: one session printing to $work/LPT1.PRN
  rm -f "$work/LPT1.PRN"
  set +e
  printf "$1E\n" | "$renewals" --printer "$work/LPT1.PRN" --preview "$2" --menu-program true "$work/office/" \
    >"$work/screen" 2>"$work/stderr"
  status=$?
  set -e
  [ "$status" = "${3:-0}" ] || fail "status: expected [${3:-0}], got [$status]; $(cat "$work/stderr")"
}
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
check() { qpdf --check "$1" >/dev/null || fail "qpdf finds $1 damaged"; }

# One sheet per form.
session "$mode1" "$work/LPT1.pdf"
forms=$(( $(tr -cd '\n' < "$work/LPT1.PRN" | wc -c) / 84 ))
[ "$forms" -gt 0 ] || fail "nothing printed"
[ "$(pages "$work/LPT1.pdf")" = "$forms" ] || fail "preview sheets: expected [$forms], got [$(pages "$work/LPT1.pdf")]"
check "$work/LPT1.pdf"

# Each sheet the size of its printer.
session "$mode1$mode4" "$work/both.pdf"
check "$work/both.pdf"
total=$(pages "$work/both.pdf")
sizes=$(pdfinfo -f 1 -l "$total" "$work/both.pdf" | awk '/^Page +[0-9]+ size:/ {print $4 "x" $6}' | uniq -c |
  awk '{print $1, $2}' | tr '\n' ';')
lease=$(( total - forms ))
[ "$lease" -gt 0 ] || fail "no lease form in [$sizes]"
[ "$sizes" = "$forms 1071x1008;$lease 612x792;" ] || fail "sheet sizes: expected [$forms 1071x1008;$lease 612x792;], got [$sizes]"

# A link at the name is replaced by the PDF; what it pointed at is untouched.
echo "keep me" >"$work/victim"
ln -s "$work/victim" "$work/link.pdf"
session "$mode1" "$work/link.pdf"
[ -L "$work/link.pdf" ] && fail "the link was kept and written through"
[ "$(cat "$work/victim")" = "keep me" ] || fail "the link's target was written"
check "$work/link.pdf"

# Failures: one line, a status that is not 0, the old file kept. A special file and a
# missing folder are found before the session starts (status 2).
echo "old preview" >"$work/old.pdf"
session "$mode1" /dev/full 2
grep -q "renewals: the preview /dev/full cannot be written" "$work/stderr" || fail "no line for /dev/full: $(cat "$work/stderr")"
[ -c /dev/full ] || fail "/dev/full replaced"
session "$mode1" "$work/none/x.pdf" 2
[ "$(wc -l <"$work/stderr")" = 1 ] || fail "a missing folder: expected one line, got [$(cat "$work/stderr")]"
[ -e "$work/none" ] && fail "the missing folder was made"

# A run that prints nobody: mode 6 with a status letter no tenant has sends only the laser
# set-up and reset. No preview, one line, and the session ends as without --preview.
mode6_nobody='6\nA\nN\nZ\n\n01/31/27\n3\n5\nN\n1\n1\n0\nY\n1\nM\n'
printf '#!/bin/sh\ntouch "%s/menu-started"\n' "$work" >"$work/menu.sh"
chmod +x "$work/menu.sh"
echo "old preview" >"$work/nobody.pdf"
rm -f "$work/LPT1.PRN" "$work/menu-started"
set +e
printf "${mode6_nobody}E\n" | "$renewals" --printer "$work/LPT1.PRN" --preview "$work/nobody.pdf" \
  --menu-program "$work/menu.sh" "$work/office/" >"$work/screen" 2>"$work/stderr"
status=$?
set -e
[ -s "$work/LPT1.PRN" ] || fail "a run that prints nobody: no set-up sent"
[ "$status" = 0 ] || fail "a run that prints nobody: status [$status]; $(cat "$work/stderr")"
[ -e "$work/menu-started" ] || fail "a run that prints nobody: the menu program was not started"
[ "$(wc -l <"$work/stderr")" = 1 ] && grep -q "no sheet: no preview written" "$work/stderr" ||
  fail "a run that prints nobody: expected one line, got [$(cat "$work/stderr")]"
[ "$(cat "$work/nobody.pdf")" = "old preview" ] || fail "a run that prints nobody: the old preview was changed"
session "$mode1" "$work/LPT1.pdf"

# A full disk: a small file system of its own, where one can be mounted; with a little room
# (the scratch file takes some bytes, the PDF fails), and with none at all (the scratch file's
# first write fails).
if unshare --mount true 2>/dev/null; then
  export renewals preview_tool work mode1
  for size in 8k 4k; do
    SIZE=$size unshare --mount bash -c '
      set -eu
      mkdir -p "$work/small"
      mount -t tmpfs -o size=$SIZE tmpfs "$work/small" || exit 77
      echo "old preview" >"$work/small/full.pdf"
      rm -f "$work/LPT1.PRN"
      set +e
      printf "${mode1}E\n" | "$renewals" --printer "$work/LPT1.PRN" --preview "$work/small/full.pdf" \
        --menu-program true "$work/office/" >/dev/null 2>"$work/stderr"
      status=$?
      set -e
      [ "$status" = 3 ] || { echo "FAIL: a full disk ($SIZE): status [$status]"; exit 1; }
      [ "$(wc -l <"$work/stderr")" = 1 ] && grep -q "could not be written" "$work/stderr" ||
        { echo "FAIL: a full disk ($SIZE): expected one line, got [$(cat "$work/stderr")]"; exit 1; }
      [ "$(cat "$work/small/full.pdf")" = "old preview" ] || { echo "FAIL: a full disk ($SIZE): the old file is gone"; exit 1; }
      [ "$(ls -A "$work/small")" = "full.pdf" ] || { echo "FAIL: a full disk ($SIZE): files left: $(ls -A "$work/small")"; exit 1; }
      if [ "$SIZE" = 4k ]; then
        set +e
        "$preview_tool" "$work/LPT1.PRN" -o "$work/small/tool.pdf" >/dev/null 2>"$work/stderr"
        status=$?
        set -e
        [ "$status" = 2 ] || { echo "FAIL: renewals-preview on a full disk: status [$status]"; exit 1; }
        grep -q "cannot write $work/small/tool.pdf: No space left on device" "$work/stderr" ||
          { echo "FAIL: renewals-preview on a full disk does not name its PDF: $(cat "$work/stderr")"; exit 1; }
        [ "$(ls -A "$work/small")" = "full.pdf" ] || { echo "FAIL: renewals-preview on a full disk left: $(ls -A "$work/small")"; exit 1; }
      fi
    ' || { status=$?; [ "$status" = 77 ] && echo "full disk: skipped (no tmpfs)" || exit "$status"; }
  done
else
  echo "full disk: skipped (no mount namespace)"
fi
echo "preview test passed: $forms forms, $lease lease form sheets"
