#!/usr/bin/env bash
# The program in a real terminal: tmux panes of 80x25 and larger, keys typed into them, the
# screen read back with its colours and the cursor's place. One group of cases per run:
#   colours    the mode menu and the run dialogue at 80x25, 100x30 and on an 8-colour terminal
#   errors     the error line on row 25, the cursor back in its place after "R"
#   glyphs     code page 437 shown as its glyphs, typed glyphs kept as their bytes
#   resize     a terminal smaller than 80x25, and one resized in the middle of a run
#   endings    the terminal as it was after "E" and after the signals
#   end_of_input  the same after Ctrl-D, at the mode prompt and in the dialogue
#   startup    a terminal the program cannot drive (TERM unknown, TERM=dumb)
#   rows       rows 24 and 25 with the error line, the progress line and the line after a run
#   escape     Esc at the questions of a run
#   keys       bytes that are not UTF-8, and an 80x24 terminal
#   entry      the tenant entry lines of modes 3 and 4
#   editor     the letter text editor's pages, its row-25 prompt and a line retyped
#   review     the review of a check run: its colours, its keys, Esc and Enter back to the menu
# Without tmux or python3 the test cannot run: it is reported as skipped (exit status 77).
# Usage: tmux_screens_test.sh RENEWALS RENEWALS-DATA GROUP
set -euo pipefail
renewals=$(realpath "$1")
data_tool=$(realpath "$2")
group=$3
here=$(cd "$(dirname "$0")" && pwd)

for tool in tmux python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
# Each pane gets a tmux server of its own on a socket of its own: a server that is being
# killed may still hold its socket for a moment.
servers=0
socket="$work/tmux.0.sock"
lock_pids=()
# The programs this test started end with its panes: a program whose terminal went away may
# still be ending (a build with a leak checker can then hang in its exit), and must not outlive
# the test.
end_programs() { pkill -KILL -f -- "$renewals --printer .*$work/" 2>/dev/null || true; }
cleanup() {
  end_programs
  touch "$work/release" 2>/dev/null || true
  for pid in "${lock_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for s in "$work"/tmux.*.sock; do
    [ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null || true
  done
  # A pane that is still ending may write into the folder while it is removed: try again.
  for _ in 1 2 3 4 5 6 7 8 9; do
    rm -rf "$work" 2>/dev/null && return 0
    end_programs
    sleep 0.2
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/office"
"$data_tool" demo "$work/office/" >/dev/null
failures=0

# The tmux server and the program run in a UTF-8 locale: the glyphs go through as they are.
export LC_ALL=C.UTF-8
tm() { tmux -u -f /dev/null -S "$socket" "$@"; }
# new_server: the pane before is ended; the next one starts on a new server.
new_server() {
  end_programs
  tm kill-server 2>/dev/null || true
  servers=$((servers + 1))
  socket="$work/tmux.$servers.sock"
}
plain() { tm capture-pane -p -t t; }
coloured() { tm capture-pane -e -N -p -t t; }
show_screen() { echo "--- screen ---"; plain || true; echo "--------------"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { fail "$@"; show_screen; exit 1; }

# The screen as last seen by a wait: the checks below read this snapshot.
snap() { coloured >"$work/snap.e"; plain >"$work/snap.p"; }

# Waits until the screen shows text (at most 10 s); fails the group otherwise.
wait_for() {
  for _ in $(seq 1 200); do
    if plain | grep -qF -- "$1"; then snap; return 0; fi
    sleep 0.05
  done
  die "the screen never showed: $1"
}
# Waits until a line of the screen matches an extended regular expression (at most 10 s).
wait_match() {
  for _ in $(seq 1 200); do
    if plain | grep -qE -- "$1"; then snap; return 0; fi
    sleep 0.05
  done
  die "no line of the screen ever matched: $1"
}
# Waits until text is gone from the screen (at most 10 s).
wait_gone() {
  for _ in $(seq 1 200); do
    if ! plain | grep -qF -- "$1"; then snap; return 0; fi
    sleep 0.05
  done
  die "the screen still shows: $1"
}
# Waits until row ROW reads TEXT from column 1 (trailing blanks aside).
wait_row() {
  for _ in $(seq 1 200); do
    if [ "$(plain | sed -n "${1}p" | sed 's/ *$//')" = "$2" ]; then snap; return 0; fi
    sleep 0.05
  done
  die "row $1 never read: $2"
}
# Waits until a file exists (at most 10 s).
wait_file() {
  for _ in $(seq 1 200); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  die "$1 never appeared"
}

# The text and the colours of cells: cells text|colours ROW COL LEN.
cells() { python3 "$here/screen_cells.py" "$1" "$2" "$3" "$4" <"$work/snap.e"; }
# The row (1-based) of the first line of the screen that holds text.
row_of() { grep -nF -- "$1" "$work/snap.p" | head -n 1 | cut -d: -f1 || true; }
# The column (1-based) where text starts on row ROW.
col_of() { sed -n "${1}p" "$work/snap.p" | awk -v t="$2" '{ print index($0, t) }'; }
# The cursor as "ROW COL", both from 1.
cursor() { tm display -p -t t '#{cursor_y} #{cursor_x}' | awk '{ print $1 + 1, $2 + 1 }'; }

# expect_colours WHAT EXPECTED ROW COL LEN: the cells all have the colours EXPECTED (blanks
# their background).
expect_colours() {
  local actual background
  actual=$(cells colours "$3" "$4" "$5")
  [ "$actual" = "$2" ] || fail "$1: row $3 columns $4-$(($4 + $5 - 1)) are [$actual], expected [$2]"
  background=${2#*/}
  background=${background%%[br]*}
  actual=$(cells backgrounds "$3" "$4" "$5")
  [ "$actual" = "$background" ] || fail "$1: the background of row $3 columns $4-$(($4 + $5 - 1)) is [$actual], expected [$background]"
}
# expect_text_colours WHAT TEXT EXPECTED: the first occurrence of TEXT has colours EXPECTED.
expect_text_colours() {
  local row col
  row=$(row_of "$2")
  [ -n "$row" ] || { fail "$1: no \"$2\" on the screen"; return; }
  col=$(col_of "$row" "$2")
  expect_colours "$1: \"$2\"" "$3" "$row" "$col" "${#2}"
}
# expect_cursor WHAT "ROW COL": waits until the cursor is there (at most 5 s).
expect_cursor() {
  local at
  for _ in $(seq 1 100); do
    at=$(cursor)
    [ "$at" = "$2" ] && return 0
    sleep 0.05
  done
  fail "$1: the cursor is at $at, expected $2"
}

# start COLS ROWS [TERM [OPTIONS...]]: the program in a new pane, then a shell line saying its
# status, so that the pane stays open. The menu program is "true"; the printer $PRINTER, else
# LPT1.PRN in the temporary folder.
start() {
  local cols=$1 rows=$2 term=${3:-xterm-256color} printer=${PRINTER:-$work/LPT1.PRN}
  shift 3 || shift $#
  local options=""
  for o in "$@"; do options+=" $(printf %q "$o")"; done
  new_server
  rm -f "$work/status"
  tm new-session -d -s t -x "$cols" -y "$rows" \
    "cd '$work' && TERM=$term '$renewals' --printer '$printer' --menu-program true$options '$work/office/'; echo \$? > '$work/status.tmp'; mv '$work/status.tmp' '$work/status'; sleep 600"
  tm set-option -t t -g status off 2>/dev/null || true
}
# type TEXT: types the text and Enter.
type_line() { tm send-keys -t t -l -- "$1"; tm send-keys -t t Enter; }

# hold_lock FILE read|write: another program of the office holds FILE until release.
hold_lock() {
  rm -f "$work/release" "$work/lock.out"
  "$here/hold_lock.py" "$1" "$2" "$work/release" >"$work/lock.out" &
  lock_pids+=($!)
  for _ in $(seq 1 200); do grep -q locked "$work/lock.out" 2>/dev/null && return 0; sleep 0.05; done
  die "the lock on $1 was not taken"
}
release_lock() {
  touch "$work/release"
  for pid in "${lock_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  lock_pids=()
}

CHECK_BLANKS=no
menu_prompt="MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):"

# expect_backgrounds WHAT EXPECTED ROW COL LEN: the cells' backgrounds are all EXPECTED.
expect_backgrounds() {
  local actual
  actual=$(cells backgrounds "$3" "$4" "$5")
  [ "$actual" = "$2" ] || fail "$1: the background of rows $3 columns $4-$(($4 + $5 - 1)) is [$actual], expected [$2]"
}

# The mode menu as it must look: heading and prompt bright white on blue, the mode list
# yellow on blue, the whole 80x25 screen blue, the cursor after the prompt. HEADING and LIST
# are the colours expected (they differ on an 8-colour terminal).
check_menu() {
  local heading=$1 list=$2 where=$3 check=${4:-text}
  wait_for "$menu_prompt"
  [ "$(plain | sed -n 1p | sed 's/ *$//')" = "LEASE RENEWAL LETTER MODES ARE:" ] || fail "$where: row 1 is not the heading"
  expect_colours "$where: heading" "$heading" 1 1 31
  local r=3
  for line in "  1=NEW YORK" "  2=AUTOMATIC % INCREASE" "  3=NON-AUTOMATIC" "  4=MARKET RENT - LASER" \
    "  5=GARAGE ONLY MARKET RENT(MANHATTAN)-LASER" "  6=NEW YORK STATE (LASER)"; do
    [ "$(cells text "$r" 1 "${#line}")" = "$line" ] || fail "$where: row $r does not read \"$line\""
    expect_colours "$where: mode list" "$list" "$r" 1 "${#line}"
    r=$((r + 1))
  done
  [ "$(cells text 10 1 ${#menu_prompt})" = "$menu_prompt" ] || fail "$where: row 10 is not the mode prompt"
  expect_colours "$where: mode prompt" "$heading" 10 1 ${#menu_prompt}
  if [ "$check" = all ]; then expect_backgrounds "$where: screen" 1 1-25 1 80; fi
  expect_cursor "$where: cursor after the mode prompt" "10 $((${#menu_prompt} + 1))"
}

group_colours() {
  # COLS ROWS TERM CHECK HEADING LIST: CHECK "all" also reads the blank cells of the screen,
  # on terminals without bce (see screen_cells.py); 8 colours brighten with bold.
  local config
  for config in "80 25 xterm-256color text 15/1 14/1" "80 25 tmux-256color all 15/1 14/1" \
    "100 30 tmux-256color all 15/1 14/1" "80 25 screen all 7/1b 6/1b"; do
    set -- $config
    local cols=$1 rows=$2 term=$3 check=$4 heading=$5 list=$6 where="$1x$2 $3"
    start "$cols" "$rows" "$term"
    check_menu "$heading" "$list" "$where" "$check"
    if [ "$check" = all ] && [ "$cols" -gt 80 ]; then
      # The screen is the 80x25 at the top left; the rest of the terminal stays blank, in the
      # terminal's own black or default background rather than the screen's blue.
      for area in "1-25 81 $((cols - 80))" "26-$rows 1 $cols"; do
        set -- $area
        [ -z "$(cells text "$1" "$2" "$3" | tr -d ' ')" ] || fail "$where: text outside the screen, rows $1"
        for bg in $(cells backgrounds "$1" "$2" "$3"); do
          case "$bg" in 0 | d) ;; *) fail "$where: rows $1 outside the screen have background $bg" ;; esac
        done
      done
    fi
    # The run dialogue: the prompts in the colours of the mode list below the menu, each on
    # the row after the last answer, the cursor after the prompt.
    type_line 1
    wait_for "FROM BUILDING N0. (1-198) (A=ALL):"
    [ "$(cells text 10 $((${#menu_prompt} + 1)) 1)" = 1 ] || fail "$where: the typed mode is not shown"
    expect_colours "$where: the typed mode" "$heading" 10 $((${#menu_prompt} + 1)) 1
    [ "$(row_of "FROM BUILDING N0.")" = 12 ] || fail "$where: the building question is not on row 12"
    expect_text_colours "$where: run dialogue" "FROM BUILDING N0. (1-198) (A=ALL):" "$list"
    type_line A
    wait_for "RESTART MID-BLDING (Y-N):"
    expect_text_colours "$where: run dialogue" "RESTART MID-BLDING (Y-N):" "$list"
    [ "$(row_of "RESTART MID-BLDING (Y-N):")" = 13 ] || fail "$where: the restart question is not on row 13"
    expect_cursor "$where: cursor after the restart question" "13 26"
    type_line N
    wait_for "STATUS CODE LETTER(S) FOR LEASES (1-8 LETTERS):"
    expect_text_colours "$where: run dialogue" "STATUS CODE LETTER(S) FOR LEASES (1-8 LETTERS):" "$list"
    [ "$(row_of "STATUS CODE LETTER(S)")" = 15 ] || fail "$where: the status question is not on row 15"
    if [ "$check" = all ]; then expect_backgrounds "$where: dialogue screen" 1 1-25 1 80; fi
  done
}

# answer ANSWER...: types each answer once its prompt is waiting (the cursor has moved on and
# the screen is still), so that no answer is typed ahead of its question.
answer() {
  local a
  for a in "$@"; do
    settle
    type_line "$a"
  done
  settle
}
# Waits until the screen and the cursor stay the same for 0.2 s (at most 10 s).
settle() {
  local last="" now same=0
  for _ in $(seq 1 200); do
    now="$(cursor) $(plain | md5sum)"
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 4 ] && { snap; return 0; }
    else
      same=0
    fi
    last=$now
    sleep 0.05
  done
  die "the screen never settled"
}

# The answers of a mode-1 run over every building on the regular printer, up to the question
# of the alignment: the demo office's leases expire 01/27.
mode1_answers=(1 A N ABG "" 01/31/27 3 5 0 Y 1 0 Y R)

group_errors() {
  local line="FILE IN USE ( 70  1 ) TYPE (R)ETRY OR (E)ND"
  # The building table held by another program at start-up, on a terminal larger than 80x25:
  # the error line is row 25 of the screen, from column 15, black on white; the cursor waits
  # after it.
  hold_lock "$work/office/A-APT.TAB" write
  start 100 30 tmux-256color
  wait_for "$line"
  [ "$(cells text 25 1 80 | sed 's/ *$//')" = "              $line" ] || fail "start-up: row 25 reads [$(cells text 25 1 80)]"
  expect_colours "start-up: error line" "0/7" 25 15 ${#line}
  [ -z "$(cells text 1-23 1 100 | tr -d ' ')" ] || fail "start-up: text above the error line"
  # Row 24 names the file and why, in the error line's colours, while the line is up.
  local words
  words=$(cells text 24 1 80 | sed 's/^ *//; s/ *$//')
  case "$words" in *A-APT.TAB*) ;; *) fail "start-up: row 24 does not name the file: [$words]" ;; esac
  expect_colours "start-up: the words of the failure" "0/7" 24 "$(col_of 24 "$words")" ${#words}
  [ -z "$(cells text 26-30 1 100 | tr -d ' ')" ] || fail "start-up: text below the screen"
  expect_cursor "start-up: cursor after the error line" "25 $((15 + ${#line}))"
  # "R" while the file is still held: the same line again, the typed "R" gone.
  tm send-keys -t t R
  wait_for "${line}R"
  tm send-keys -t t Enter
  wait_row 25 "              $line"
  expect_cursor "start-up: cursor after the error line shown again" "25 $((15 + ${#line}))"
  # Released: "R" reads the table and the mode menu comes.
  release_lock
  type_line R
  check_menu "15/1" "14/1" "start-up: after R"
  [ -z "$(cells text 25 1 80 | tr -d ' ')" ] || fail "start-up: row 25 not cleared after R"

  # A tenant file held in the middle of a run: the dialogue stays on the screen above the
  # error line; "E" ends the run and the mode menu comes back, nothing printed.
  hold_lock "$work/office/A-APT.1" write
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer "${mode1_answers[@]}"
  local tenant_line="FILE IN USE ( 70  10 ) TYPE (R)ETRY OR (E)ND"
  answer Y
  wait_for "$tenant_line"
  [ "$(cells text 25 1 80 | sed 's/ *$//')" = "              $tenant_line" ] || fail "in a run: row 25 reads [$(cells text 25 1 80)]"
  expect_colours "in a run: error line" "0/7" 25 15 ${#tenant_line}
  [ "$(row_of "ALIGNMENT OK (Y-N):Y")" = 23 ] || fail "in a run: the dialogue is not left above the error line"
  expect_text_colours "in a run: dialogue above the error line" "IS ABOVE CORRECT (Y-N):" "14/1"
  expect_cursor "in a run: cursor after the error line" "25 $((15 + ${#tenant_line}))"
  type_line E
  check_menu "15/1" "14/1" "in a run: after E"
  [ ! -s "$work/LPT1.PRN" ] || fail "in a run: something was printed after E"
  release_lock

  # The printer cannot be opened (its folder is missing) when the alignment pattern is
  # printed: "CHECK PRINTER." on row 25; the folder made, "R" prints the pattern, row 25 is
  # cleared and the dialogue goes on where it was: the question again on the next row.
  local printer_line="CHECK PRINTER. TYPE (R)ETRY OR (E)ND"
  PRINTER="$work/printer/LPT1.PRN" start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer "${mode1_answers[@]}"
  # The question on row 24; the answer's line end scrolls rows 1 to 24, the answer to row 23.
  [ "$(row_of "ALIGNMENT OK (Y-N):")" = 24 ] || die "the alignment question is not on row 24"
  answer N
  wait_for "$printer_line"
  [ "$(cells text 25 1 80 | sed 's/ *$//')" = "              $printer_line" ] || fail "printer: row 25 reads [$(cells text 25 1 80)]"
  expect_colours "printer: error line" "0/7" 25 15 ${#printer_line}
  expect_cursor "printer: cursor after the error line" "25 $((15 + ${#printer_line}))"
  [ "$(cells text 23 1 20)" = "ALIGNMENT OK (Y-N):N" ] || fail "printer: the answer N is not left on row 23"
  mkdir "$work/printer"
  type_line R
  wait_gone "$printer_line"
  wait_row 24 "ALIGNMENT OK (Y-N):"
  # The cursor was on row 24 (after the answer N): the question's line ends there, which
  # scrolls rows 1 to 24 by one; the question is on row 24, row 25 blank.
  [ "$(cells text 22 1 20)" = "ALIGNMENT OK (Y-N):N" ] || fail "printer: the answer N is not on row 22 after R"
  [ "$(cells text 24 1 80 | sed 's/ *$//')" = "ALIGNMENT OK (Y-N):" ] || fail "printer: row 24 reads [$(cells text 24 1 80)]"
  [ -z "$(cells text 25 1 80 | tr -d ' ')" ] || fail "printer: row 25 not cleared after R"
  expect_cursor "printer: cursor after the question asked again" "24 20"
  # The pattern: the letter date, four lines of 37 X from column 3, 84 lines in all.
  [ "$(grep -c $'^  XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\r$' "$work/printer/LPT1.PRN")" = 4 ] \
    || fail "printer: the alignment pattern is not four lines of 37 X"
  [ "$(grep -c $'\r$' "$work/printer/LPT1.PRN")" = 84 ] || fail "printer: the alignment pattern is not 84 lines"
  type_line Y
  check_menu "15/1" "14/1" "printer: after the run"
  [ "$(wc -c <"$work/printer/LPT1.PRN")" -gt 84 ] || fail "printer: the letters were not printed after the pattern"
}

# resize COLS ROWS: the terminal takes a new size, as when the operator resizes the window.
resize() { tm resize-window -t t -x "$1" -y "$2"; }

group_resize() {
  local small="TERMINAL TOO SMALL: 80 X 25 NEEDED"
  # Too small from the start: the message at the top left, keys ignored until it grows.
  start 60 20 xterm-256color
  wait_row 1 "$small"
  # Below it the terminal's size and how to get a larger one, wrapped to its width; nothing
  # else.
  [ "$(cells text 3 1 60 | sed 's/ *$//')" = "THIS TERMINAL IS 60 X 20." ] || fail "too small: row 3 reads [$(cells text 3 1 60)]"
  [ -z "$(cells text 2 1 60 | tr -d ' ')" ] || fail "too small: row 2 is not blank"
  grep -qF "xterm -geometry 80x25" "$work/snap.p" || fail "too small: no way to get 25 rows is named"
  grep -qF "THE PROGRAM GOES ON BY ITSELF" "$work/snap.p" || fail "too small: the screen does not say it goes on by itself"
  [ -z "$(cells text 10-20 1 60 | tr -d ' ')" ] || fail "too small: more than the message on the screen"
  type_line E
  settle
  [ ! -e "$work/status" ] || fail "too small: \"E\" typed on a small terminal ended the program"
  [ "$(cells text 1 1 ${#small})" = "$small" ] || fail "too small: the message went away"
  resize 80 25
  check_menu "15/1" "14/1" "grown to 80x25"
  # One column or one row short is too small as well; grown again, the menu is back.
  for size in "79 25" "80 24" "100 30"; do
    set -- $size
    resize "$1" "$2"
    if [ "$1" -lt 80 ] || [ "$2" -lt 25 ]; then
      wait_row 1 "$small"
      wait_gone "$menu_prompt"
    fi
  done
  check_menu "15/1" "14/1" "grown to 100x30"
  [ ! -e "$work/status" ] || fail "the program ended while the terminal was small"

  # In the middle of the run dialogue: shrunk, what is typed is ignored; grown again, the
  # screen comes back as it was, in its colours, and the dialogue goes on.
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer 1 A
  wait_for "RESTART MID-BLDING (Y-N):"
  expect_cursor "before the resize" "13 26"
  local text_before colours_before
  text_before=$(cells text 1-25 1 80)
  colours_before=$(cells colours 1-25 1 80)
  cp "$work/snap.e" "$work/before-resize.e"
  resize 70 20
  wait_row 1 "$small"
  type_line N
  settle
  resize 100 30
  wait_for "RESTART MID-BLDING (Y-N):"
  expect_cursor "after the resize" "13 26"
  [ "$(cells text 1-25 1 80)" = "$text_before" ] || fail "after the resize: the screen's text is not as it was"
  [ "$(cells colours 1-25 1 80)" = "$colours_before" ] || fail "after the resize: the screen's colours are not as they were"
  expect_text_colours "after the resize" "RESTART MID-BLDING (Y-N):" "14/1"
  [ -z "$(cells text 1-30 81 20 | tr -d ' ')" ] || fail "after the resize: text right of the screen"
  answer N
  wait_for "STATUS CODE LETTER(S) FOR LEASES (1-8 LETTERS):"
  [ "$(row_of "STATUS CODE LETTER(S)")" = 15 ] || fail "after the resize: the status question is not on row 15"
  [ "$(cells text 13 1 26)" = "RESTART MID-BLDING (Y-N):N" ] || fail "after the resize: the answer is not shown once"
}

# The endings run the program from an interactive shell in the pane, as an operator would:
# /bin/sh, which (unlike bash) leaves the terminal's modes as a program leaves them. The
# shell's prompt is "READY> ".
start_shell() {
  new_server
  tm new-session -d -s t -x 80 -y 25 "cd '$work' && env PS1='READY> ' TERM=xterm-256color /bin/sh -i"
  wait_for "READY>"
  type_line "stty -g > before.stty; clear"
  wait_file "$work/before.stty"
  wait_row 1 "READY>"
}
# The menu program: what it is started with, and the terminal's modes when it starts.
make_menu_program() {
  printf '#!/bin/sh\nstty -g > %s/menu.stty\necho "MENU STARTED WITH $1"\n' "$work" >"$work/menu.sh"
  chmod +x "$work/menu.sh"
}
# run_program: types the command line that starts the program, its pid in prog.pid.
run_program() {
  rm -f "$work/prog.pid" "$work/after.stty" "$work/menu.stty"
  type_line "sh -c 'echo \$\$ > prog.pid; exec $renewals --printer $work/LPT1.PRN --menu-program $work/menu.sh $work/office/'"
  wait_for "$menu_prompt"
  wait_file "$work/prog.pid"
  [ "$(tm display -p -t t '#{alternate_on}')" = 1 ] || fail "the program does not use the alternate screen"
}
# expect_clean WHAT STATUS: the program has ended with STATUS, the shell's screen is back
# with its prompt, and the terminal is as it was before the program: the same modes (stty),
# echo and canonical input on, the normal screen, the cursor shown, the keypad and cursor
# keys in normal mode.
expect_clean() {
  local what=$1 expected=$2 status modes flags
  # The shell's prompt again, on a line of its own (a signal abandons the rest of a command
  # line, so the status is asked for at the new prompt).
  wait_match '^READY> *$'
  if grep -qF "LEASE RENEWAL" "$work/snap.p"; then fail "$what: the menu is still on the screen"; fi
  grep -qF "sh -c 'echo" "$work/snap.p" || fail "$what: the shell's screen did not come back"
  type_line 'echo STATUS=$?'
  wait_match '^STATUS=[0-9]+ *$'
  status=$(grep -E '^STATUS=[0-9]+ *$' "$work/snap.p" | tail -n 1 | cut -d= -f2 | tr -d ' ')
  [ "$status" = "$expected" ] || fail "$what: the program ended with status $status, expected $expected"
  flags=$(tm display -p -t t '#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}')
  [ "$flags" = "0 1 0 0" ] \
    || fail "$what: alternate screen, cursor shown, keypad, cursor keys are $flags, expected 0 1 0 0"
  # The marker is typed split (MO''DES), so that only the command's output, not the command line
  # itself, ends in " MODES".
  type_line "stty -g > after.stty; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(echo|icanon|isig|icrnl|opost|onlcr)' | tr '\n' ' '; echo MO''DES"
  wait_match ' MODES *$'
  modes=$(grep -E ' MODES *$' "$work/snap.p" | tail -n 1)
  for mode in isig icanon echo icrnl opost onlcr; do
    tr ' ' '\n' <<<"$modes" | grep -qx -- "$mode" || fail "$what: $mode is off after the program ($modes)"
  done
  wait_file "$work/after.stty"
  cmp -s "$work/before.stty" "$work/after.stty" \
    || fail "$what: stty -g was $(cat "$work/before.stty"), after the program $(cat "$work/after.stty")"
  type_line clear
  wait_row 1 "READY>"
}

group_endings() {
  make_menu_program
  # "E": the terminal is given back before the menu program starts, with the data prefix.
  start_shell
  run_program
  type_line E
  wait_for "MENU STARTED WITH $work/office/"
  expect_clean "E" 0
  [ -f "$work/menu.stty" ] && cmp -s "$work/before.stty" "$work/menu.stty" \
    || fail "E: the menu program started on a terminal that is not restored"

  # The signals: Ctrl-C typed (SIGINT); SIGTERM and SIGHUP sent. The program ends by the
  # signal (status 128 + its number), the terminal restored.
  run_program
  tm send-keys -t t C-c
  expect_clean "Ctrl-C" 130
  for signal in TERM:143 HUP:129; do
    run_program
    kill -s "${signal%%:*}" "$(cat "$work/prog.pid")"
    expect_clean "SIG${signal%%:*}" "${signal##*:}"
  done

  # A signal in the middle of the run dialogue.
  run_program
  answer 1 A N
  wait_for "STATUS CODE LETTER(S) FOR LEASES"
  kill -s TERM "$(cat "$work/prog.pid")"
  expect_clean "SIGTERM in the dialogue" 143
}

# A terminal the program cannot drive: one line on the shell's screen that says what failed
# and what to do, status 2, and the terminal as it was.
group_startup() {
  start_shell
  local term joined
  for term in nosuchterm dumb; do
    type_line "TERM=$term sh -c 'echo \$\$ > prog.pid; exec $renewals --printer $work/LPT1.PRN --menu-program true $work/office/'"
    wait_match '^READY> *$'
    joined=$(tm capture-pane -p -J -t t)
    [ "$(grep -c "^renewals: cannot use the terminal: TERM=$term .*set TERM to the type of this terminal" <<<"$joined")" = 1 ] \
      || fail "TERM=$term: not one line saying what to do: $joined"
    expect_clean "TERM=$term" 2
  done
}

group_end_of_input() {
  make_menu_program
  # Ctrl-D, the end of input of a terminal, at the mode prompt: the program ends (status 0).
  start_shell
  run_program
  tm send-keys -t t C-d
  if ! ended_within 5; then
    fail "Ctrl-D at the mode prompt did not end the program"
    type_line E
  fi
  expect_clean "Ctrl-D at the mode prompt" 0
  # In the middle of the run dialogue: status 1, and the line that says so stays on the
  # shell's screen after the terminal is given back.
  run_program
  answer 1 A
  wait_for "RESTART MID-BLDING (Y-N):"
  tm send-keys -t t C-d
  if ended_within 5; then
    # Read before expect_clean, which clears the shell's screen when it is done.
    plain | grep -qF "renewals: input ended in the middle of a run" \
      || fail "Ctrl-D in the dialogue: the message is not on the shell's screen"
    expect_clean "Ctrl-D in the dialogue" 1
  else
    fail "Ctrl-D in the dialogue did not end the run"
    kill -s TERM "$(cat "$work/prog.pid")"
    expect_clean "SIGTERM after Ctrl-D in the dialogue" 143
  fi
}

# ended_within SECONDS: whether the shell's prompt is back on a line of its own in time.
ended_within() {
  for _ in $(seq 1 $(($1 * 20))); do
    if plain | grep -qE '^READY> *$'; then return 0; fi
    sleep 0.05
  done
  return 1
}

# The tenants that a run over the demo office selects for the entry lines, in building and
# account order, as "APT-NO|TENANT-NAME|APT-RENT|CUR-SEC", from the data tool's dump: status
# A, B or G, the apartment lease expiring 01/27 (code 127), no action letter passed.
expiring_tenants() {
  "$data_tool" dump "$work/office/" | python3 -c '
import json, sys
files = json.load(sys.stdin)["files"]
def building(f):
    return int(f["name"].split(".")[1])
tenant_files = sorted((f for f in files if f["name"].startswith("A-APT.") and f["name"] != "A-APT.TAB"), key=building)
for f in tenant_files:
    for r in f["records"]:
        if r.get("ACCT-NO") != r["record"] or "TENANT-NAME" not in r:
            continue
        if r["STATUS-CODE"] in "ABG" and r["STATUS-CODE"] != " " and r["APT-LEASE-EXP"] == 127:
            print("%s|%s|%s|%s" % (r["APT-NO"], r["TENANT-NAME"], r["APT-RENT"], r["CUR-SEC"]))'
}
# money AMOUNT: an amount as the screen shows it in the picture #,###.##.
money() { python3 -c 'import sys; print("{:>8,.2f}".format(float(sys.argv[1])))' "$1"; }

# expect_entry_line WHAT LINE: LINE is on the screen, in light red on blue.
expect_entry_line() {
  local row
  row=$(row_of "$2")
  if [ -z "$row" ]; then fail "$1: no line \"$2\""; return; fi
  [ "$(cells text "$row" 1 80 | sed 's/ *$//')" = "$2" ] || fail "$1: row $row reads [$(cells text "$row" 1 80)], expected [$2]"
  expect_colours "$1: tenant line" "12/1" "$row" 1 "${#2}"
}
# pass_remaining PROMPT=ANSWER...: until the mode menu is back, gives each question at the
# cursor its answer: 99 passes a tenant; a garage tenant in mode 3 has only the confirmation.
pass_remaining() {
  local pair row found question
  for _ in $(seq 1 60); do
    settle
    if grep -qF "$menu_prompt" "$work/snap.p"; then return 0; fi
    row=$(cursor | cut -d' ' -f1)
    found=no
    for pair in "$@"; do
      question=${pair%=*}
      if [ "$(cells text "$row" 1 ${#question})" = "$question" ]; then
        type_line "${pair##*=}"
        found=yes
        break
      fi
    done
    [ "$found" = yes ] || die "neither the menu nor a known question at the cursor"
  done
  die "the run did not end after 60 tenants"
}
# last_row_of TEXT: the row of the last line of the snapshot that holds TEXT.
last_row_of() { grep -nF -- "$1" "$work/snap.p" | tail -n 1 | cut -d: -f1 || true; }

group_entry() {
  local tenants first second bldg_count
  tenants=$(expiring_tenants)
  [ "$(wc -l <<<"$tenants")" -ge 2 ] || die "the demo office has fewer than two expiring tenants"
  IFS='|' read -r apt1 name1 rent1 sec1 <<<"$(sed -n 1p <<<"$tenants")"
  IFS='|' read -r apt2 name2 rent2 sec2 <<<"$(sed -n 2p <<<"$tenants")"
  bldg_count=$("$data_tool" dump "$work/office/" | python3 -c '
import json, sys
for f in json.load(sys.stdin)["files"]:
    if f["name"] == "A-APT.TAB":
        print(f["records"][0]["BLDG-COUNT"])')

  # Mode 4 with the rents typed per tenant: each tenant's line in light red on blue, the
  # question in bright white, the scan's progress on row 25. The first tenant gets a rent,
  # every other one is passed.
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer 4 A N ABG "" 01/31/27 1 99
  wait_for "ABOVE CORRECT (Y-N):"
  answer Y
  local prompt4="NEW APT-RENT, 1-YR LEASE (99=PASS TENANT):"
  wait_for "$prompt4"
  first="APT:${apt1}  ${name1}  APT-RENT:$(money "$rent1")"
  expect_entry_line "mode 4, first tenant" "$first"
  expect_text_colours "mode 4: question" "$prompt4" "15/1"
  expect_cursor "mode 4: cursor after the question" "$(row_of "$prompt4") $((${#prompt4} + 1))"
  [ "$(row_of "$prompt4")" = $(($(row_of "$first") + 2)) ] || fail "mode 4: the question is not two rows below the tenant"
  [ "$(cells text 25 1 80 | sed 's/ *$//')" = "BUILDING 1 OF $bldg_count   LETTERS 0" ] \
    || fail "mode 4: row 25 reads [$(cells text 25 1 80)]"
  expect_colours "mode 4: progress line" "14/1" 25 1 26
  answer 1300
  wait_for "APT:${apt2}  ${name2}"
  second="APT:${apt2}  ${name2}  APT-RENT:$(money "$rent2")"
  expect_entry_line "mode 4, second tenant" "$second"
  expect_entry_line "mode 4, first tenant still above" "$first"
  pass_remaining "$prompt4=99"
  grep -qaF "$(sed 's/ *$//' <<<"$name1")" "$work/LPT1.PRN" || fail "mode 4: the first tenant's lease was not printed"
  grep -qaF "$(sed 's/ *$//' <<<"$name2")" "$work/LPT1.PRN" && fail "mode 4: the passed tenant's lease was printed"

  # Mode 3 with the apartment rent typed per tenant and a security of 1 x rent: the line
  # shows the current security as well.
  rm -f "$work/LPT1.PRN"
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer 3 A N ABG "" 01/31/27 N 99 0 N 1
  wait_for "IS ABOVE CORRECT (Y-N):"
  answer Y
  local prompt3="NEW APT-RENT (99=PASS TENANT):"
  wait_for "$prompt3"
  first="APT:${apt1}  ${name1}  APT-RENT:$(money "$rent1")   CUR-SEC:$(money "$sec1")"
  expect_entry_line "mode 3, first tenant" "$first"
  expect_text_colours "mode 3: question" "$prompt3" "15/1"
  expect_cursor "mode 3: cursor after the question" "$(row_of "$prompt3") $((${#prompt3} + 1))"
  answer 1300
  wait_for "IS ABOVE CORRECT (Y-N):"
  local confirm_row
  confirm_row=$(last_row_of "IS ABOVE CORRECT (Y-N):")
  [ "$confirm_row" -gt "$(row_of "$prompt3")" ] || fail "mode 3: no confirmation below the rent"
  expect_colours "mode 3: confirmation" "15/1" "$confirm_row" 1 23
  answer Y
  wait_for "APT:${apt2}  ${name2}"
  second="APT:${apt2}  ${name2}  APT-RENT:$(money "$rent2")   CUR-SEC:$(money "$sec2")"
  expect_entry_line "mode 3, second tenant" "$second"
  pass_remaining "$prompt3=99" "IS ABOVE CORRECT (Y-N):=Y"
  grep -qaF "$(sed 's/ *$//' <<<"$name1")" "$work/LPT1.PRN" || fail "mode 3: the first tenant's letter was not printed"
  grep -qaF "$(sed 's/ *$//' <<<"$name2")" "$work/LPT1.PRN" && fail "mode 3: the passed tenant's letter was printed"
  return 0
}

# letter_lines FILE: the letter text lines of a letter text file of the office, one a line,
# numbered from 1 over its records (7 lines of 73 characters a record), from the dump.
letter_lines() {
  "$data_tool" dump "$work/office/" | python3 -c '
import json, sys
for f in json.load(sys.stdin)["files"]:
    if f["name"] == sys.argv[1]:
        for r in sorted(f["records"], key=lambda r: r["record"]):
            for k in range(1, 8):
                print(r["LINE-%d" % k])' "$1"
}
# expect_page WHAT FIRST LAST: the editor shows lines FIRST to LAST of the letter text on
# rows 1 on, each "NN: " in yellow on blue and its 73 characters in black on white, and row 25
# asks for a command, the cursor after the question.
expect_page() {
  local what=$1 first=$2 last=$3 line row text question
  question="LN# TO CHANGE ( $first - $last ), (P)AGE CHANGE, (K)ILL, (E)ND: "
  wait_for "LN# TO CHANGE ( $first - $last )"
  local expected="" shown
  for line in $(seq "$first" "$last"); do
    expected+=$(printf '%2d: %s' "$line" "$(sed -n "${line}p" "$work/lines.txt")")
  done
  shown=$(cells text "1-$((last - first + 1))" 1 77)
  if [ "$shown" != "$expected" ]; then
    for line in $(seq "$first" "$last"); do
      row=$((line - first + 1))
      text=$(sed -n "${line}p" "$work/lines.txt")
      [ "$(cells text "$row" 1 77)" = "$(printf '%2d: %s' "$line" "$text")" ] \
        || fail "$what: row $row reads [$(cells text "$row" 1 77)], expected line $line [$text]"
    done
  fi
  expect_colours "$what: line numbers" "14/1" "1-$((last - first + 1))" 1 4
  if [ "$CHECK_BLANKS" = yes ]; then
    expect_backgrounds "$what: letter text" 7 "1-$((last - first + 1))" 5 73
    expect_backgrounds "$what: right of the text" 1 "1-24" 78 3
    [ "$last" -eq 24 ] || [ -z "$(cells text "$((last - first + 2))-24" 1 80 | tr -d ' ')" ] \
      || fail "$what: text below the last line"
  fi
  [ "$(cells text 25 1 80 | sed 's/ *$//')" = "    ${question% }" ] || fail "$what: row 25 reads [$(cells text 25 1 80)]"
  expect_colours "$what: the question" "14/1" 25 5 $((${#question} - 1))
  expect_cursor "$what: cursor after the question" "25 $((5 + ${#question}))"
}

group_editor() {
  letter_lines B-APT.LS2 >"$work/lines.txt"
  [ "$(wc -l <"$work/lines.txt")" = 49 ] || die "the letter text of mode 2 is not 49 lines"
  cp "$work/office/B-APT.LS2" "$work/LS2.before"
  # The pages and their row-25 question; on a terminal without bce the blanks of the text
  # are checked as well.
  CHECK_BLANKS=yes
  start 80 25 tmux-256color
  wait_for "$menu_prompt"
  answer C2
  expect_page "page 1" 1 24
  # The file is locked for writing while the editor has it: another program cannot read it.
  python3 -c '
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
try:
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_RDLCK, 0, 0, 0, 0))
except OSError:
    sys.exit(0)
sys.exit(1)' "$work/office/B-APT.LS2" || fail "another program could lock B-APT.LS2 while the editor had it"
  answer P
  expect_page "page 2" 25 46
  answer P
  expect_page "page 1 again" 1 24
  # A line retyped: typing goes to the line's text, in black on white.
  answer 3
  expect_cursor "line 3 to retype" "3 5"
  tm send-keys -t t -l "RENEWAL OFFER"
  wait_for " 3: RENEWAL OFFER"
  expect_colours "the retyped text" "0/7" 3 5 13
  tm send-keys -t t Enter
  printf '%-73s\n' "RENEWAL OFFER" >"$work/line3"
  sed -i "3{r $work/line3
d}" "$work/lines.txt"
  expect_page "page 1 with line 3 retyped" 1 24
  # A line retyped shows only what is stored: the old text goes as typing starts, Backspace
  # leaves nothing behind, and typing stops at the 73rd character.
  answer 4
  expect_cursor "line 4 to retype" "4 5"
  [ -z "$(cells text 4 5 73 | tr -d ' ')" ] || fail "the old text of line 4 is still shown: [$(cells text 4 5 73)]"
  expect_backgrounds "line 4 blanked" 7 4 5 73
  tm send-keys -t t -l "abc"
  tm send-keys -t t BSpace
  wait_row 4 " 4: ab"
  tm send-keys -t t Enter
  printf '%-73s\n' "ab" >"$work/line4"
  sed -i "4{r $work/line4
d}" "$work/lines.txt"
  expect_page "page 1 with line 4 retyped" 1 24
  local long
  long=$(printf 'W%.0s' $(seq 1 80))
  answer 5
  tm send-keys -t t -l "$long"
  wait_for " 5: WWWWWWWWWW"
  settle
  [ "$(cells text 5 5 76)" = "$(printf 'W%.0s' $(seq 1 73))   " ] || fail "typing did not stop at 73: [$(cells text 5 1 80)]"
  expect_cursor "typing stopped after column 77" "5 78"
  tm send-keys -t t Enter
  printf '%-73s\n' "$(printf 'W%.0s' $(seq 1 73))" >"$work/line5"
  sed -i "5{r $work/line5
d}" "$work/lines.txt"
  expect_page "page 1 with line 5 retyped" 1 24
  # "K" leaves without saving: the file is as it was.
  answer K
  wait_for "$menu_prompt"
  cmp -s "$work/LS2.before" "$work/office/B-APT.LS2" || fail "K changed B-APT.LS2"
  # "E" saves: the line retyped on page 2, the rest of the file unchanged.
  letter_lines B-APT.LS2 >"$work/lines.txt"
  answer C2
  expect_page "page 1, opened again" 1 24
  answer P
  expect_page "page 2, opened again" 25 46
  answer 30
  expect_cursor "line 30 to retype" "6 5"
  answer "LAST LINE"
  answer E
  wait_for "$menu_prompt"
  letter_lines B-APT.LS2 >"$work/lines.after"
  printf '%-73s\n' "LAST LINE" >"$work/line30"
  sed -i "30{r $work/line30
d}" "$work/lines.txt"
  cmp -s "$work/lines.txt" "$work/lines.after" || fail "E did not save exactly the retyped line: $(diff "$work/lines.txt" "$work/lines.after" | head -5)"
  # Bytes outside the text lines (the end of each record) are kept.
  cmp -s <(od -An -tx1 -v -w512 "$work/LS2.before" | awk '{ print $512 }') \
    <(od -An -tx1 -v -w512 "$work/office/B-APT.LS2" | awk '{ print $512 }') \
    || fail "E changed the bytes after the text lines"

  # The file held by another program: the error line, "E" back to the menu.
  hold_lock "$work/office/B-APT.LS2" read
  answer C2
  wait_for "FILE IN USE ( 70  22 ) TYPE (R)ETRY OR (E)ND"
  expect_colours "editor: error line" "0/7" 25 15 44
  answer E
  check_menu "15/1" "14/1" "after the editor's error line"
  release_lock
}

# The answers of a mode-2 run over every building, up to its confirmation.
mode2_answers=(2 A N ABG "" 01/31/27 3 5 Y 1 1)
# row_trimmed ROW: a row of the snapshot without its trailing blanks.
row_trimmed() { cells text "$1" 1 80 | sed 's/ *$//'; }

group_rows() {
  # A tenant file held by another program in the middle of a scan: while the error line is
  # up, row 24 names the file and why, the progress text before it on row 25 is gone; after
  # "R" row 25 is a progress line again with nothing of the error line left.
  local line="FILE IN USE ( 70  10 ) TYPE (R)ETRY OR (E)ND" words row
  hold_lock "$work/office/A-APT.2" write
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer "${mode2_answers[@]}"
  type_line Y
  wait_for "$line"
  [ "$(row_trimmed 25)" = "              $line" ] || fail "scan: row 25 reads [$(cells text 25 1 80)]"
  words=$(cells text 24 1 80 | sed 's/^ *//; s/ *$//')
  case "$words" in *office/A-APT.2*) ;; *) fail "scan: row 24 does not name the file: [$words]" ;; esac
  expect_colours "scan: the words" "0/7" 24 "$(col_of 24 "$words")" ${#words}
  release_lock
  type_line R
  wait_gone "$line"
  row=$(row_trimmed 25)
  [[ "$row" =~ ^(BUILDING\ [0-9]+\ OF\ 6\ \ \ LETTERS\ [0-9]+|LAST\ RUN:.*)?$ ]] || fail "scan: after R row 25 reads [$row]"
  # The run goes on to its end: the menu sums it up, the buildings passed over counted.
  wait_for "$menu_prompt"
  wait_match "^LAST RUN: [0-9]+ TENANTS PRINTED, [0-9]+ PAGES, 3 BUILDINGS SKIPPED *$"
  [ "$(row_of "LAST RUN:")" = 25 ] || fail "the LAST RUN line is not on row 25"

  # "E" at the same error line: row 25 of the menu tells how far the run got.
  hold_lock "$work/office/A-APT.2" write
  rm -f "$work/LPT1.PRN"
  answer "${mode2_answers[@]}"
  type_line Y
  wait_for "$line"
  type_line E
  wait_for "$menu_prompt"
  wait_match "^LAST PRINTED: BLDG 1 ACCT [0-9]+\. GO ON WITH FROM 1, RESTART Y, ACCOUNT [0-9]+ *$"
  [ "$(row_of "LAST PRINTED:")" = 25 ] || fail "the line after E is not on row 25"
  [ -s "$work/LPT1.PRN" ] || fail "nothing was printed before the error line"
  release_lock

  # A print command that fails at the end of its job, saying why on its standard error: its
  # words on row 24 (nothing of them anywhere else on the screen), and after "E" row 25 names
  # the job that may not have printed.
  PRINTER='|cat >/dev/null; echo "lp: the printer office is disabled" >&2; exit 1' start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer "${mode2_answers[@]}"
  type_line Y
  wait_for "CHECK PRINTER. TYPE (R)ETRY OR (E)ND"
  words=$(cells text 24 1 80 | sed 's/^ *//; s/ *$//')
  case "$words" in *"lp: the printer office is disabled") ;; *) fail "print command: row 24 reads [$words]" ;; esac
  [ "$(grep -c "lp: the printer office is disabled" "$work/snap.p")" = 1 ] || fail "print command: its words elsewhere on the screen"
  type_line E
  wait_for "$menu_prompt"
  wait_row 25 "PRINT JOB OF MODE 2, BLDGS 1-6 FAILED: NOTHING OF IT MAY HAVE PRINTED"
  [ -z "$(cells text 24 1 80 | tr -d ' ')" ] || fail "print command: row 24 not blank after E"
}

group_escape() {
  # Esc at a question of the run dialogue goes back to the mode menu: at the first question,
  # at the status letters, at the mode's own questions.
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  local at
  for at in 1 3 6 12; do
    answer "${mode1_answers[@]:0:$at}"
    tm send-keys -t t Escape
    wait_row 10 "$menu_prompt"
    check_menu "15/1" "14/1" "Esc after $at answers"
  done
  [ ! -s "$work/LPT1.PRN" ] || fail "Esc: something was printed"
  # Once the alignment pattern is printed, Esc is only a key that the answer does not take.
  answer "${mode1_answers[@]}" N
  wait_for "ALIGNMENT OK (Y-N):N"
  [ -s "$work/LPT1.PRN" ] || fail "the alignment pattern was not printed"
  settle
  expect_cursor "the question waits" "24 20"
  tm send-keys -t t Escape
  # The key typed after the Esc (beyond the program's escape delay of 100 ms, so that the two
  # are not read as Alt and a key) is read after it: once it shows at the question, the Esc
  # has been taken, and neither it nor the key went to the menu.
  sleep 0.3
  tm send-keys -t t -l Y
  for _ in $(seq 1 200); do
    plain | grep -qF -e "ALIGNMENT OK (Y-N):Y" -e "$menu_prompt" && break
    sleep 0.05
  done
  snap
  grep -qF "$menu_prompt" "$work/snap.p" && fail "Esc after printing went back to the menu"
  grep -qF "ALIGNMENT OK (Y-N):Y" "$work/snap.p" || fail "the key after Esc was not taken at the question"
  expect_cursor "the question still waits after Esc" "24 21"
  tm send-keys -t t Enter
  check_menu "15/1" "14/1" "the run after Esc"
}

group_keys() {
  # A byte that is not UTF-8 (0xFF, a Latin-1 é) typed at a prompt is refused like a wrong key:
  # the prompt stays, and the keys after it are taken.
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  tm send-keys -t t -H ff
  settle
  type_line 1
  wait_for "FROM BUILDING N0. (1-198) (A=ALL):"
  tm send-keys -t t -H e9
  type_line A
  wait_for "RESTART MID-BLDING (Y-N):"
  [ "$(row_trimmed 12)" = "FROM BUILDING N0. (1-198) (A=ALL):A" ] || fail "the refused byte left something: [$(cells text 12 1 40)]"

  # An 80x24 terminal: the message, the terminal's size and how to get 25 rows; a lone Esc
  # typed there, then the window enlarged: the screen is back at once.
  start 80 24 xterm-256color
  wait_row 1 "TERMINAL TOO SMALL: 80 X 25 NEEDED"
  [ "$(row_trimmed 3)" = "THIS TERMINAL IS 80 X 24." ] || fail "80x24: row 3 reads [$(cells text 3 1 80)]"
  grep -qF "xterm -geometry 80x25" "$work/snap.p" || fail "80x24: no way to get 25 rows is named"
  tm send-keys -t t Escape
  resize 80 25
  check_menu "15/1" "14/1" "80x24 grown after Esc"
}

# The glyphs of code page 437 for bytes 1 to 31 and 127 (graphics where ASCII has controls);
# bytes 128 to 254 are Python's cp437.
low_glyphs="☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"

group_glyphs() {
  # Letter text lines holding bytes beyond ASCII, written with the data tool's load: line 1
  # a few known ones, lines 2 to 4 every byte from 1 to 31, 127 and 128 to 254.
  "$data_tool" dump "$work/office/" >"$work/office.json"
  python3 - "$work/office.json" "$low_glyphs" <<'EOF'
import json, sys
path, low = sys.argv[1], sys.argv[2]
office = json.load(open(path))
every = low + "\u2302" + bytes(range(128, 255)).decode("cp437")
lines = ["ü╔☺ ½▒é ß£♥", every[:73], every[73:146], every[146:]]
for f in office["files"]:
    if f["name"] == "B-APT.LS2":
        record = [r for r in f["records"] if r["record"] == 1][0]
        for k, text in enumerate(lines, start=1):
            record["LINE-%d" % k] = text.ljust(73)
json.dump(office, open(path, "w"), ensure_ascii=False)
EOF
  "$data_tool" load "$work/office.json" "$work/office/" >/dev/null
  # The bytes in the file: code page 437 of those glyphs.
  [ "$(od -An -tx1 -N 11 "$work/office/B-APT.LS2" | tr -d ' \n')" = "81c90120abb18220e19c03" ] \
    || fail "load wrote $(od -An -tx1 -N 11 "$work/office/B-APT.LS2") for line 1"
  local expected_bytes
  expected_bytes=$( (seq 1 31; echo 127; seq 128 254) | awk '{ printf "%02x", $1 }')
  [ "$(od -An -tx1 -v -j 73 -N 159 "$work/office/B-APT.LS2" | tr -d ' \n')" = "$expected_bytes" ] \
    || fail "load did not write the bytes 1-31, 127, 128-254 into lines 2 to 4"

  # On the screen: every byte as its glyph, one cell each.
  letter_lines B-APT.LS2 >"$work/lines.txt"
  start 80 25 xterm-256color
  wait_for "$menu_prompt"
  answer C2
  wait_for "LN# TO CHANGE ( 1 - 24 )"
  [ "$(cells text 1 1 15)" = " 1: ü╔☺ ½▒é ß£♥" ] || fail "line 1 shows [$(cells text 1 1 15)]"
  local every
  every="$low_glyphs⌂$(python3 -c 'import sys; sys.stdout.write(bytes(range(128, 255)).decode("cp437"))')"
  [ "$(cells text 2 5 73)$(cells text 3 5 73)$(cells text 4 5 13)" = "$every" ] \
    || fail "lines 2 to 4 show [$(cells text 2 5 73)$(cells text 3 5 73)$(cells text 4 5 13)]"
  [ "$(cells text 4 18 60 | tr -d ' ')" = "" ] || fail "line 4 shows more than its glyphs"
  expect_colours "the glyphs" "0/7" 2 5 73
  # Typed glyphs are kept as their bytes of code page 437.
  answer 6
  tm send-keys -t t -l "é½▒☺♥ÇÑ"
  wait_for " 6: é½▒☺♥ÇÑ"
  tm send-keys -t t Enter
  wait_for "LN# TO CHANGE ( 1 - 24 )"
  answer E
  wait_for "$menu_prompt"
  [ "$(od -An -tx1 -j $((5 * 73)) -N 8 "$work/office/B-APT.LS2" | tr -d ' \n')" = "82abb1010380a520" ] \
    || fail "the typed glyphs were saved as $(od -An -tx1 -j $((5 * 73)) -N 8 "$work/office/B-APT.LS2")"

  # A mode-2 letter prints the letter text's bytes of code page 437 unchanged (the printer has
  # code page 437), and its control bytes as blanks.
  answer 2 A N ABG "" 01/31/27 3 5 Y 1 1 Y
  wait_for "$menu_prompt"
  grep -qaF "$(printf '\x81\xc9  \xab\xb1\x82 \xe1\x9c ')" "$work/LPT1.PRN" \
    || fail "the printed letter does not hold the bytes of line 1"
  [ "$(LC_ALL=C tr -d '\r\n\f\000\040-\176\200-\377' <"$work/LPT1.PRN" | wc -c)" -eq 0 ] \
    || fail "the printed letter holds control bytes of the letter text"
}

group_review() {
  # A check run of mode 2 over building 1 of the full office: 80 tenants, 20 lines a screen.
  local answers=(2 A N ABG "" 01/31/27 12 5 Y 1 1)
  rm -rf "$work/office" && mkdir -p "$work/office"
  "$data_tool" demo --full --buildings 1 "$work/office/" >/dev/null
  local prompt="MODE #(1-6, E=EXIT):" keys="ARROWS PGUP PGDN HOME END MOVE, ENTER OR ESC: MODE MENU"
  start 80 25 xterm-256color --check
  wait_for "$prompt"
  wait_row 25 "CHECK RUN: NOTHING IS PRINTED AND NO RECORD IS WRITTEN"
  answer "${answers[@]}"
  type_line Y
  wait_row 1 "CHECK RUN OF MODE 2: NOTHING WAS PRINTED, NO RECORD WRITTEN"
  [ "$(row_trimmed 2)" = "BLDG-ACCT TENANT         APT        CURRENT     1-YEAR     2-YEAR   ADD-SEC !%" ] ||
    fail "review: row 2 reads [$(row_trimmed 2)]"
  [ "$(row_trimmed 25)" = "LINES 1-20 OF 80   $keys" ] || fail "review: row 25 reads [$(row_trimmed 25)]"
  local first second last total
  first=$(row_trimmed 3)
  second=$(row_trimmed 4)
  total=$(row_trimmed 23)
  case "$first" in "  1-010   "*) ;; *) fail "review: the first line reads [$first]" ;; esac
  case "$total" in "TOTAL 80 TENANTS, 80 PAGES "*) ;; *) fail "review: the total reads [$total]" ;; esac
  expect_colours "review: the title" "15/1" 1 1 59
  expect_colours "review: a line" "14/1" 3 1 76
  expect_colours "review: the total" "15/1" 23 1 ${#total}
  # 12 % on the one-year lease: every line marked as an increase above 10 %.
  [ "$(cells text 3 77 1)" = "!" ] || fail "review: the first line has no mark: [$first]"
  expect_colours "review: a mark" "12/1" 3 77 1

  # The keys: a line, a screen, the ends; nothing moves past them.
  local step key expected
  for step in "Down:2-21" "Up:1-20" "Up:1-20" "NPage:21-40" "NPage:41-60" "NPage:61-80" "NPage:61-80" \
    "Down:61-80" "PPage:41-60" "Home:1-20" "PPage:1-20" "End:61-80"; do
    key=${step%%:*}
    expected=${step#*:}
    tm send-keys -t t "$key"
    wait_row 25 "LINES $expected OF 80   $keys"
    [ "$(row_trimmed 23)" = "$total" ] || fail "review after $key: the total moved"
  done
  last=$(row_trimmed 22)
  [ "$(row_trimmed 1)" = "CHECK RUN OF MODE 2: NOTHING WAS PRINTED, NO RECORD WRITTEN" ] || fail "review: the title moved"
  tm send-keys -t t Home
  wait_row 25 "LINES 1-20 OF 80   $keys"
  [ "$(row_trimmed 3)" = "$first" ] || fail "review: Home does not show the first line again"
  tm send-keys -t t Down
  wait_row 3 "$second"

  # Esc: the mode menu, row 25 summing up the check; nothing printed.
  tm send-keys -t t Escape
  wait_for "$prompt"
  wait_match "^CHECK RUN: 80 TENANTS, 80 PAGES, NOTHING PRINTED, NO RECORD WRITTEN *$"
  [ "$(row_of "CHECK RUN: 80")" = 25 ] || fail "the check's summary is not on row 25"
  # Enter leaves the next one.
  answer "${answers[@]}"
  type_line Y
  wait_row 1 "CHECK RUN OF MODE 2: NOTHING WAS PRINTED, NO RECORD WRITTEN"
  tm send-keys -t t End
  wait_row 22 "$last"
  tm send-keys -t t Enter
  wait_for "$prompt"
  [ ! -e "$work/LPT1.PRN" ] || fail "a check run created the printer destination"
  type_line E
  wait_file "$work/status"
  [ "$(cat "$work/status")" = 0 ] || fail "the check session ended with status $(cat "$work/status")"
}

case "$group" in
  colours) group_colours ;;
  errors) group_errors ;;
  resize) group_resize ;;
  endings) group_endings ;;
  entry) group_entry ;;
  editor) group_editor ;;
  glyphs) group_glyphs ;;
  end_of_input) group_end_of_input ;;
  startup) group_startup ;;
  rows) group_rows ;;
  escape) group_escape ;;
  keys) group_keys ;;
  review) group_review ;;
  *) echo "unknown group $group"; exit 2 ;;
esac
if [ "$failures" -ne 0 ]; then show_screen; exit 1; fi
echo "terminal screens ($group) passed"
