#!/usr/bin/env bash
# The program in scripted mode (standard input not a terminal): how it ends. (Its print
# preview: preview_test.sh.)
# Usage: scripted_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$1
data_tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/office"
"$data_tool" demo "$work/office/" >/dev/null
failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
run() {  # run ANSWERS...: feeds the answers, one a line; sets status, out, err
  set +e
  printf '%s\n' "$@" | "$renewals" --printer "$work/LPT1.PRN" --menu-program "$work/menu" "$work/office/" \
    >"$work/out" 2>"$work/err"
  status=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# End of input at the mode prompt: status 0, nothing on standard error.
printf '' | "$renewals" --printer "$work/LPT1.PRN" "$work/office/" >"$work/out" 2>"$work/err" && status=0 || status=$?
check "end of input at the mode prompt" 0 "$status"
check "nothing on standard error" "" "$(cat "$work/err")"
grep -q "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):" "$work/out" || { echo "FAIL: no mode prompt"; failures=$((failures + 1)); }

# End of input in the middle of the dialogue: status 1 and one line on standard error.
run 1 A
check "end of input in a run" 1 "$status"
check "one line on standard error" 1 "$(printf '%s\n' "$err" | wc -l)"

# Answers are echoed after their prompt.
grep -qF "FROM BUILDING N0. (1-198) (A=ALL):A" "$work/out" || { echo "FAIL: answer not echoed"; failures=$((failures + 1)); }

# "E": the menu program replaces the program, with the data prefix as its argument.
printf '#!/bin/sh\necho "menu started with $1"\n' > "$work/menu"
chmod +x "$work/menu"
run E
check "exit status through the menu program" 0 "$status"
case "$out" in *"menu started with $work/office/"*) ;; *) echo "FAIL: menu program not started: $out"; failures=$((failures + 1)) ;; esac

# A menu program that cannot be started: one line on standard error says so, and the status
# is the shell's for a command not found (127) or one that cannot be run (126).
rm "$work/menu"
run E
check "status when the menu program is missing" 127 "$status"
case "$err" in *"cannot start the menu program $work/menu: No such file or directory"*) ;; *) echo "FAIL: no message for a missing menu program: $err"; failures=$((failures + 1)) ;; esac
check "one line for a missing menu program" 1 "$(printf '%s\n' "$err" | wc -l)"
printf 'not a program\n' >"$work/menu"
chmod -x "$work/menu"
run E
check "status when the menu program cannot be run" 126 "$status"

# No menu program (--menu-program ''): "E" ends the program, status 0, nothing on standard error.
set +e
printf 'E\n' | "$renewals" --printer "$work/LPT1.PRN" --menu-program '' "$work/office/" >"$work/out" 2>"$work/err"
status=$?
set -e
check "status with no menu program" 0 "$status"
check "nothing on standard error with no menu program" "" "$(cat "$work/err")"

# A settings file with an unknown key: one clear line, status 2.
printf 'printer = %s\ncolour = blue\n' "$work/LPT1.PRN" > "$work/bad.conf"
set +e
printf 'E\n' | "$renewals" --config "$work/bad.conf" "$work/office/" >/dev/null 2>"$work/err"
status=$?
set -e
check "status for a bad settings file" 2 "$status"
grep -q 'unknown key "colour"' "$work/err" || { echo "FAIL: unknown key not named"; failures=$((failures + 1)); }

# A notice window that is no window: refused at start-up in one line, status 2.
for setting in "offer-window-1 = 150-90" "offer-window-6 = -5" "answer-days-1 = abc" "signed-back-days-2 = 0"; do
  printf 'printer = %s\n%s\n' "$work/LPT1.PRN" "$setting" >"$work/window.conf"
  set +e
  printf 'E\n' | "$renewals" --config "$work/window.conf" "$work/office/" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  check "status for [$setting]" 2 "$status"
  check "lines on standard error for [$setting]" 1 "$(wc -l <"$work/err")"
  check "nothing on the screen for [$setting]" "" "$(cat "$work/out")"
  grep -q "window.conf:2: ${setting%% *} takes" "$work/err" \
    || { echo "FAIL: [$setting] not named: $(cat "$work/err")"; failures=$((failures + 1)); }
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "scripted test passed"
