#!/usr/bin/env bash
# The print preview of a session: a mode-1 run with --preview writes a PDF that holds one
# sheet per 84-line form printed. The PDF's pages are counted by pdfinfo (poppler-utils):
# without it the test cannot run and is reported as skipped (exit status 77).
# Usage: preview_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$1
data_tool=$2
command -v pdfinfo >/dev/null || { echo "SKIP: pdfinfo is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/office"
"$data_tool" demo "$work/office/" >/dev/null

printf '1\nA\nN\nABG\n\n01/31/27\n3\n5\n0\nY\n1\n0\nY\nR\nY\nE\n' |
  "$renewals" --printer "$work/LPT1.PRN" --preview "$work/LPT1.pdf" --menu-program true "$work/office/" >/dev/null
forms=$(( $(tr -cd '\n' < "$work/LPT1.PRN" | wc -c) / 84 ))
[ "$forms" -gt 0 ] || { echo "FAIL: nothing printed"; exit 1; }
pages=$(pdfinfo "$work/LPT1.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = "$forms" ] || { echo "FAIL: preview sheets: expected [$forms], got [$pages]"; exit 1; }
echo "preview test passed: $pages sheets"
