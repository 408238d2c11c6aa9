#!/usr/bin/env bash
# The program's start in scripted mode, as a newcomer meets it: --version, a bad command line,
# the data prefix written without its slash, the telephone number's forms, the settings file
# (comments and quotes; refused when others may write it, when it is not a file, or holds a
# NUL), messages that quote a value with its control characters escaped, and the words of a
# failure on standard error while standard output keeps its lines.
# Usage: start_up_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$(realpath "$1")
data_tool=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/office"
"$data_tool" demo "$work/office/" >/dev/null
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}
# run [OPTIONS...] -- ANSWERS...: the program in $work with the answers, one a line; sets
# status, out, err. The menu program records what it was started with.
printf '#!/bin/sh\necho "$1" > %s/menu.arg\n' "$work" >"$work/menu"
chmod +x "$work/menu"
# The printer is $work/LPT1.PRN unless the settings file names it (SETTINGS_PRINTER=yes).
run() {
  local options=()
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  [ "${SETTINGS_PRINTER:-}" = yes ] || options=(--printer "$work/LPT1.PRN" "${options[@]}")
  rm -f "$work/menu.arg"
  set +e
  (cd "$work" && printf '%s\n' "$@" | timeout 20 "$renewals" --menu-program "$work/menu" \
    "${options[@]}" >"$work/out" 2>"$work/err")
  status=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
one_line() {  # one_line WHAT: standard error holds exactly one line
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [ -n "$err" ] || fail "$1: standard error is not one line: [$err]"
}
menu_prompt="MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):"

# --version and --help end with status 0; a bad command line with one line and status 2.
run --version -- ""
check "--version" "0|renewals 1.0" "$status|$out"
run --no-such-option -- E
check "an unknown option" 2 "$status"
one_line "an unknown option"
case "$err" in *"--no-such-option"*"renewals --help"*) ;; *) fail "an unknown option is not named: $err" ;; esac

# A value with control characters is quoted with them escaped: nothing reaches the terminal
# that could retitle or recolour it.
run --phone $'\e]0;owned\a' -- E
check "a bad --phone" 2 "$status"
one_line "a bad --phone"
case "$err" in *'"\x1b]0;owned\x07"'*) ;; *) fail "the value is not escaped: $(printf %q "$err")" ;; esac
[ "$(printf '%s' "$err" | tr -d -c '\033\007' | wc -c)" = 0 ] || fail "a raw control character on standard error"

# The telephone number in the forms people write; the garage form prints the one form.
for phone in "212-555-0100" "(212) 555-0100" "212.555.0100" "+1 212 555 0100"; do
  rm -f "$work/LPT1.PRN"
  run --phone "$phone" office/ -- 5 A N 01/31/27 250 Y E
  check "--phone $phone" 0 "$status"
  grep -qaF "(212) 555-0100" "$work/LPT1.PRN" || fail "--phone $phone: the garage form does not print (212) 555-0100"
done
run --phone 555-0100 -- E
check "a short --phone" 2 "$status"
case "$err" in *"(212) 555-0100, 212-555-0100, 212.555.0100 or +1 212 555 0100"*) ;; *) fail "the forms taken are not named: $err" ;; esac

# The data prefix names the office's folder without its slash: the files are found in it, and
# the menu program gets the prefix back as it was given.
run office -- E
check "the prefix office" 0 "$status"
case "$out" in *"FILE IN USE"*) fail "the prefix office: an error line: $out" ;; esac
check "the prefix handed over" office "$(cat "$work/menu.arg" 2>/dev/null)"
run "$work/office" -- 1 A N ABG "" 01/31/27 3 5 0 Y 1 0 Y R Y E
check "a run over the prefix $work/office" 0 "$status"
[ -s "$work/LPT1.PRN" ] || fail "nothing printed over the prefix without its slash"
# Where prefix + A-APT.TAB exists, the prefix is used as it is.
cp "$work/office/A-APT.TAB" "$work/officeA-APT.TAB"
run office -- 2 1 1 N ABG "" 01/31/27 3 5 Y 1 1 Y E E
case "$out" in *"FILE IN USE ( 53  20 )"*) ;; *) fail "officeA-APT.TAB was not the building table: $out" ;; esac
case "$err" in *officeB-APT.LS2*) ;; *) fail "the letter text looked for is not officeB-APT.LS2: $err" ;; esac
rm "$work/officeA-APT.TAB"

# A missing building table in scripted mode: standard output has the error line as always,
# standard error the file and why.
run nowhere/ -- E E
check "a missing building table" 0 "$status"
expected="FILE IN USE ( 53  1 ) TYPE (R)ETRY OR (E)NDE"
case "$out" in "$expected"*) ;; *) fail "standard output begins [${out:0:60}], expected [$expected]" ;; esac
one_line "a missing building table"
case "$err" in "renewals: "*nowhere/A-APT.TAB*) ;; *) fail "standard error does not name the file: $err" ;; esac

# The settings file: a "#" after a value starts a comment; a quoted value may hold one.
printf 'printer = out.prn  # the office printer\nmenu-program =\n' >"$work/comment.conf"
SETTINGS_PRINTER=yes run --config "$work/comment.conf" office/ -- 2 1 1 N ABG "" 01/31/27 3 5 Y 1 1 Y E
check "a settings file with comments" 0 "$status"
[ -s "$work/out.prn" ] || fail "the printer of the settings file is not out.prn: $(ls "$work")"
# An empty menu-program: "E" ends the program without one, status 0.
set +e
printf 'E\n' | "$renewals" --config "$work/comment.conf" "$work/office/" >/dev/null 2>"$work/err"
status=$?
set -e
check "an empty menu-program" "0|" "$status|$(cat "$work/err")"
printf 'printer = "out#2.prn"  # a name with a #\n' >"$work/quoted.conf"
SETTINGS_PRINTER=yes run --config "$work/quoted.conf" office/ -- 2 1 1 N ABG "" 01/31/27 3 5 Y 1 1 Y E
[ -s "$work/out#2.prn" ] || fail "the quoted printer is not out#2.prn: $(ls "$work")"

# Refused settings files: one line naming the file, status 2, and no wait on a FIFO.
printf 'printer = |lp -s\n' >"$work/group.conf"
chmod 664 "$work/group.conf"
mkdir "$work/folder.conf"
mkfifo "$work/fifo.conf"
printf 'printer = out\0.prn\n' >"$work/nul.conf"
head -c 70000 /dev/zero | tr '\0' '#' >"$work/large.conf"
for case in "group.conf|chmod go-w $work/group.conf" "folder.conf|it is a folder" "fifo.conf|not a regular file" \
  "nul.conf|a NUL byte" "large.conf|too large" "missing.conf|No such file"; do
  name=${case%%|*}
  run --config "$work/$name" office/ -- E
  check "the settings file $name" 2 "$status"
  one_line "the settings file $name"
  case "$err" in *"$work/$name"*"${case#*|}"* | *"${case#*|}"*) ;; *) fail "$name: [$err] does not say ${case#*|}" ;; esac
  case "$err" in *"$work/$name"*) ;; *) fail "$name: the file is not named: $err" ;; esac
done
# The same for the default place (here $RENEWALS_CONFIG), missing there being no settings.
set +e
RENEWALS_CONFIG="$work/group.conf" "$renewals" office/ </dev/null >/dev/null 2>"$work/err"
status=$?
set -e
check "a group-writable \$RENEWALS_CONFIG" 2 "$status"
if [ "$(id -u)" = 0 ]; then
  printf 'printer = |lp -s\n' >"$work/other.conf"
  chown 65534 "$work/other.conf"
  run --config "$work/other.conf" office/ -- E
  check "a settings file of another user" 2 "$status"
  case "$err" in *"belongs to another user"*) ;; *) fail "another user's file: $err" ;; esac
else
  echo "note: not root, the settings file of another user is tested in app_settings_tests only"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "start-up test passed"
