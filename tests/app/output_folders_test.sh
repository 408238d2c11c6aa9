#!/usr/bin/env bash
# The program's output files in a folder that two user accounts share: the operator (uid 1001)
# and a colleague (uid 1002), both of the office's group (gid 1500), played by setpriv as root
# (skipped, status 77, where the tests cannot switch users).
#  - a file replaced whole (a tenant's PDF, --preview, renewals-preview -o and --png,
#    renewals-data dump -o) keeps the mode of the file it replaces only when that file is the
#    operator's, and never a setuid, setgid or sticky bit; else it gets the operator's umask;
#  - an output folder named through the colleague's link is refused (the --pdf-dir folder, the
#    printer file's folder, the preview's folder); the operator's own link is taken;
#  - a --pdf-dir folder swapped for a link between two runs of one session redirects nothing;
#  - the colleague's links at the PNG sheets' names are replaced, never written through.
# Usage: output_folders_test.sh RENEWALS RENEWALS-DATA RENEWALS-PREVIEW
set -euo pipefail
renewals=$1
data_tool=$2
preview_tool=$3
[ "$(id -u)" = 0 ] || { echo "SKIP: switching between two user accounts needs root"; exit 77; }
setpriv --reuid=1001 --regid=1500 --clear-groups true 2>/dev/null || { echo "SKIP: setpriv cannot switch users"; exit 77; }
command -v pdftoppm >/dev/null || { echo "SKIP: pdftoppm is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# The programs where the other accounts can run them: the build tree may lie in a folder only
# its owner can enter (a clone under an administrator's home).
mkdir -m 755 "$work/bin"
for program in renewals data_tool preview_tool; do
  cp "${!program}" "$work/bin/" && printf -v "$program" '%s' "$work/bin/$(basename "${!program}")"
done
operator=(setpriv --reuid=1001 --regid=1500 --clear-groups env HOME="$work/home" XDG_CONFIG_HOME="$work/home")
colleague=(setpriv --reuid=1002 --regid=1500 --clear-groups env HOME="$work/home" XDG_CONFIG_HOME="$work/home")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The office and the shared folder are the group's; the operator's private folder is his alone.
mkdir -p "$work/office" "$work/shared" "$work/private"
"$data_tool" demo "$work/office/" >/dev/null
chown -R 1001:1500 "$work/office" "$work/private"
chmod -R g+rwX "$work/office"
chmod 700 "$work/private"
chown 1001:1500 "$work/shared"
chmod 2775 "$work/shared"
echo "the operator's notes" >"$work/private/notes.txt"
chown 1001:1500 "$work/private/notes.txt"

mode1='1\nA\nN\nABG\n\n01/31/27\n3\n5\n0\nY\n1\n0\nY\nR\nY\n'
# session WHO OPTIONS...: one mode-1 run and E as WHO (operator or colleague), umask 022.
session() {
  local who=$1
  shift
  local -n as="$who"
  printf "${mode1}E\n" | (umask 022 && "${as[@]}" "$renewals" --no-history --menu-program '' "$@" "$work/office/") \
    >"$work/screen" 2>"$work/stderr" || true
}
mode_of() { stat -c %a "$1"; }
owner_of() { stat -c %u "$1"; }
# expect_file PATH MODE: a regular file of the operator with that mode.
expect_file() {
  if [ -L "$1" ] || [ ! -f "$1" ]; then
    fail "$1: no regular file"
  elif [ "$(owner_of "$1")" != 1001 ] || [ "$(mode_of "$1")" != "$2" ]; then
    fail "$1: expected the operator's file of mode $2, got uid $(owner_of "$1") mode $(mode_of "$1")"
  fi
}
as_colleague_file() {  # as_colleague_file PATH MODE: the colleague's file at PATH
  "${colleague[@]}" sh -c "echo his > '$1'"
  chmod "$2" "$1"
}

# 1. The modes of replaced files: the colleague's 0666 and 04777 files give the operator's
# umask; the operator's own 0640 file keeps 0640, his 06750 file 0750.
printf "${mode1}E\n" | "${colleague[@]}" "$renewals" --no-history --menu-program '' --printer "$work/shared/his.PRN" \
  "$work/office/" >/dev/null 2>&1 || true
[ -s "$work/shared/his.PRN" ] || fail "the colleague's run printed nothing"
for old in 666:644 4777:644; do
  rm -f "$work/shared"/0*.pdf
  printf "${mode1}E\n" | "${colleague[@]}" "$renewals" --no-history --menu-program '' --printer /dev/null \
    --pdf-dir "$work/shared" "$work/office/" >/dev/null 2>&1 || true
  pdf=$(cd "$work/shared" && ls 001-010-*.pdf 2>/dev/null || true)
  [ -n "$pdf" ] || { fail "the colleague's run wrote no tenant PDF"; break; }
  chmod "${old%%:*}" "$work/shared/$pdf"
  session operator --printer "$work/shared/LPT1.PRN" --pdf-dir "$work/shared"
  expect_file "$work/shared/$pdf" "${old##*:}"
done
rm -f "$work/shared"/0*.pdf

for old in 666:644 4777:644 own640:640 own6750:750; do
  mode=${old%%:*}
  expect=${old##*:}
  for target in preview tool png dump; do
    case $target in
      preview) file=$work/shared/LPT1.pdf ;;
      tool) file=$work/shared/tool.pdf ;;
      png) file=$work/shared/png/sheet-01.png ;;
      dump) file=$work/shared/office.json ;;
    esac
    mkdir -p "$work/shared/png"
    chown 1001:1500 "$work/shared/png"
    chmod 2775 "$work/shared/png"
    rm -f "$file"
    if [ "${mode#own}" != "$mode" ]; then
      "${operator[@]}" sh -c "echo mine > '$file'"
      chmod "${mode#own}" "$file"
    else
      as_colleague_file "$file" "$mode"
    fi
    case $target in
      preview) session operator --printer "$work/shared/LPT1.PRN" --preview "$file" ;;
      tool) (umask 022 && "${operator[@]}" "$preview_tool" "$work/shared/his.PRN" -o "$file") >/dev/null 2>&1 || true ;;
      png) (umask 022 && "${operator[@]}" "$preview_tool" --dpi 10 --png "$work/shared/png" "$work/shared/his.PRN" \
        -o "$work/shared/png.pdf") >/dev/null 2>&1 || true ;;
      dump) (umask 022 && "${operator[@]}" "$data_tool" dump -o "$file" "$work/office/") >/dev/null 2>&1 || true ;;
    esac
    expect_file "$file" "$expect"
    rm -f "$work/shared/png.pdf"
  done
done

# 2. Folders named through the colleague's link: refused, nothing written into the operator's
# private folder. His own link is taken.
ln -s "$work/private" "$work/shared/his-link"
chown -h 1002:1500 "$work/shared/his-link"
ln -s "$work/private" "$work/shared/my-link"
chown -h 1001:1500 "$work/shared/my-link"
listing() { ls -A "$work/private" | tr '\n' ' '; }
session operator --printer "$work/shared/LPT1.PRN" --pdf-dir "$work/shared/his-link"
[ "$(listing)" = "notes.txt " ] || fail "--pdf-dir through the colleague's link wrote: $(listing)"
grep -q "a link of another user" "$work/stderr" || fail "--pdf-dir through the colleague's link: no reason: $(cat "$work/stderr")"
session operator --printer "$work/shared/his-link/LPT1.PRN"
[ "$(listing)" = "notes.txt " ] || fail "the printer file through the colleague's link wrote: $(listing)"
cat "$work/screen" "$work/stderr" | grep -q "his-link/LPT1.PRN: a link of another user" || fail "the printer file through the colleague's link: no reason"
session operator --printer "$work/shared/LPT1.PRN" --preview "$work/shared/his-link/LPT1.pdf"
[ "$(listing)" = "notes.txt " ] || fail "the preview through the colleague's link wrote: $(listing)"
grep -q "a link of another user" "$work/stderr" || fail "the preview through the colleague's link: no reason: $(cat "$work/stderr")"
mkdir -p "$work/shared/png2"
chown 1001:1500 "$work/shared/png2"
chmod 2775 "$work/shared/png2"
for n in 01 02; do
  ln -s "$work/private/notes.txt" "$work/shared/png2/sheet-$n.png"
  chown -h 1002:1500 "$work/shared/png2/sheet-$n.png"
done
"${operator[@]}" "$preview_tool" --dpi 10 --png "$work/shared/png2" "$work/shared/his.PRN" -o "$work/private/p.pdf" \
  >/dev/null 2>&1 || true
[ "$(cat "$work/private/notes.txt")" = "the operator's notes" ] || fail "the PNG sheets wrote through the colleague's links"
expect_file "$work/shared/png2/sheet-01.png" 644
session operator --printer "$work/shared/my-link/LPT1.PRN" --pdf-dir "$work/shared/my-link"
[ -s "$work/private/LPT1.PRN" ] || fail "the printer file through the operator's own link was not written"
[ -n "$(cd "$work/private" && ls 001-010-*.pdf 2>/dev/null)" ] || fail "--pdf-dir through the operator's own link: no PDF"
rm -f "$work/private"/*.pdf "$work/private"/*.PRN "$work/private/p.pdf"

# A --pdf-dir folder swapped for the colleague's link between two runs of one session: the
# second run's PDFs go where the first run's went.
mkdir -p "$work/shared/pdfs"
chown 1001:1500 "$work/shared/pdfs"
fifo=$work/answers
mkfifo "$fifo"
chmod 666 "$fifo"
(umask 022 && "${operator[@]}" "$renewals" --no-history --menu-program '' --printer "$work/shared/LPT1.PRN" \
  --pdf-dir "$work/shared/pdfs" "$work/office/" <"$fifo" >"$work/screen" 2>"$work/stderr") &
pid=$!
exec 3>"$fifo"
printf "$mode1" >&3
for _ in $(seq 100); do
  [ "$(ls "$work/shared/pdfs" | wc -l)" -ge 16 ] && break
  sleep 0.1
done
first=$(ls "$work/shared/pdfs" | wc -l)
[ "$first" -ge 16 ] || fail "the first run wrote $first tenant PDFs"
mv "$work/shared/pdfs" "$work/shared/pdfs-moved"
ln -s "$work/private" "$work/shared/pdfs"
chown -h 1002:1500 "$work/shared/pdfs"
rm -f "$work/shared/pdfs-moved"/*.pdf
printf "${mode1}E\n" >&3
exec 3>&-
wait "$pid" || true
[ "$(listing)" = "notes.txt " ] || fail "the swapped --pdf-dir folder sent the second run through the link: $(listing)"
[ "$(ls "$work/shared/pdfs-moved" | wc -l)" = "$first" ] ||
  fail "the second run's PDFs are not in the folder first opened: $(ls "$work/shared/pdfs-moved" | wc -l)"

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "output folders test passed"
