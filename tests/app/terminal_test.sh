#!/usr/bin/env bash
# The program in a real terminal: tmux at 80x25, keys sent, the screen read back with its
# colours. Checks the mode menu's colours and the error line on row 25 in black on white, and
# that SIGTERM, SIGHUP and Ctrl-C put the terminal back as it was.
# Without tmux or python3 the test cannot run: it is reported as skipped (exit status 77).
# Usage: terminal_test.sh RENEWALS RENEWALS-DATA
set -euo pipefail
renewals=$1
data_tool=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in tmux python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
# Each session gets a server on a socket of its own: a server being killed may still hold its
# socket for a moment, and a new session on it would fail.
sessions=0
socket="$work/tmux.0.sock"
next_socket() {
  sessions=$((sessions + 1))
  socket="$work/tmux.$sessions.sock"
}
cleanup() {
  # A program whose terminal went away must not outlive the test (a build with a leak checker
  # can hang in its exit).
  pkill -KILL -f -- "$renewals --printer .*$work/" 2>/dev/null || true
  for s in "$work"/tmux.*.sock; do
    [ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null || true
  done
  # A pane that is still ending may write into the folder while it is removed: try again.
  for _ in 1 2 3 4 5 6 7 8 9; do
    rm -rf "$work" 2>/dev/null && return 0
    pkill -KILL -f -- "$renewals --printer .*$work/" 2>/dev/null || true
    sleep 0.2
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/office"
"$data_tool" demo "$work/office/" >/dev/null

fail() { echo "FAIL: $*"; echo "--- screen ---"; tmux -S "$socket" capture-pane -p -t t || true; exit 1; }

# Waits until the screen shows text (plain capture), at most 10 s.
wait_for() {
  for _ in $(seq 1 200); do
    if tmux -S "$socket" capture-pane -p -t t | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  fail "the screen never showed: $1"
}

# The building table is held by another program: start-up shows the error line.
"$here/hold_lock.py" "$work/office/A-APT.TAB" write "$work/release" > "$work/lock.out" &
for _ in $(seq 1 100); do grep -q locked "$work/lock.out" 2>/dev/null && break; sleep 0.05; done

tmux -S "$socket" new-session -d -s t -x 80 -y 25 \
  "TERM=xterm-256color '$renewals' --printer '$work/LPT1.PRN' --menu-program true '$work/office/'; sleep 5"
wait_for "FILE IN USE ( 70  1 ) TYPE (R)ETRY OR (E)ND"

row25=$(tmux -S "$socket" capture-pane -p -e -t t | sed -n 25p)
# Black on white: foreground 30, background 47 (in whatever order tmux writes them).
echo "$row25" | grep -qE $'\e\\[([0-9;]*;)?(30;47|47;30)m[^\e]*FILE IN USE' \
  || echo "$row25" | grep -qE $'\e\\[30m\e\\[47m|\e\\[47m\e\\[30m' \
  || fail "row 25 is not black on white: $(printf %q "$row25")"
plain25=$(tmux -S "$socket" capture-pane -p -t t | sed -n 25p)
[ "${plain25:14:44}" = "FILE IN USE ( 70  1 ) TYPE (R)ETRY OR (E)ND" ] || fail "row 25 reads '$plain25'"

# Released: "R" goes on to the mode menu.
touch "$work/release"
wait
tmux -S "$socket" send-keys -t t R Enter
wait_for "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):"

screen=$(tmux -S "$socket" capture-pane -p -e -t t)
row1=$(echo "$screen" | sed -n 1p)
row3=$(echo "$screen" | sed -n 3p)
# Heading bright white on blue (97 or 1;37, background 44), mode list yellow on blue (93 or 1;33).
echo "$row1" | grep -qE $'\e\\[[0-9;]*m.*LEASE RENEWAL LETTER MODES ARE:' || fail "no colours on row 1"
echo "$row1" | grep -qE '44' || fail "row 1 is not on blue: $(printf %q "$row1")"
echo "$row1" | grep -qE '(97|1;37|37;1)' || fail "row 1 is not bright white: $(printf %q "$row1")"
echo "$row3" | grep -qE '(93|1;33|33;1)' || fail "row 3 is not yellow: $(printf %q "$row3")"

# "E" leaves: the menu program ("true" here) replaces the program.
tmux -S "$socket" send-keys -t t E Enter
for _ in $(seq 1 100); do
  tmux -S "$socket" capture-pane -p -t t | grep -q "LEASE RENEWAL" || break
  sleep 0.05
done
tmux -S "$socket" capture-pane -p -t t | grep -q "LEASE RENEWAL" && fail "the menu is still shown after E"
tmux -S "$socket" kill-server 2>/dev/null || true

# SIGTERM, SIGHUP and Ctrl-C at the mode prompt put the terminal back as it was (echo and
# line editing on) before the program ends.
for how in TERM HUP key; do
  rm -f "$work/stty" "$work/tpid"
  next_socket
  tmux -S "$socket" new-session -d -s t -x 80 -y 25 \
    "trap : INT HUP; sh -c 'echo \$\$ > $work/tpid; TERM=xterm-256color exec $renewals --printer $work/LPT1.PRN --menu-program true $work/office/'; stty -a > $work/stty; sleep 5"
  wait_for "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):"
  if [ "$how" = key ]; then tmux -S "$socket" send-keys -t t C-c; else kill -s "$how" "$(cat "$work/tpid")"; fi
  for _ in $(seq 1 200); do [ -s "$work/stty" ] && break; sleep 0.05; done
  if ! grep -qE '(^| )icanon( |$)' "$work/stty" || ! grep -qE '(^| )echo( |$)' "$work/stty"; then
    fail "the terminal is not restored after SIG$how: $(tr '\n' ' ' < "$work/stty" 2>/dev/null)"
  fi
  tmux -S "$socket" kill-server 2>/dev/null || true
done
echo "terminal test passed"
