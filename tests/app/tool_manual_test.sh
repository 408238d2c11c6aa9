#!/usr/bin/env bash
# The manual page of a tool (renewals-data, renewals-preview): it renders without a warning,
# it has the sections a user looks for, it names every option and command of the tool's own
# --help (and none that the tool does not have), each exit status it explains is one the tool
# gives, and `make install` puts it in share/man/man1. Without groff or man the test cannot
# run: it is reported as skipped (exit status 77).
# Usage: tool_manual_test.sh MANUAL TOOL BUILD-DIR
set -euo pipefail
manual=$1
tool=$2
build_dir=$3
name=$(basename "$tool")

for program in groff man; do
  command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

groff -ww -man -Tutf8 "$manual" >/dev/null 2>"$work/groff.err" || fail "groff failed"
[ -s "$work/groff.err" ] && fail "groff warns: $(cat "$work/groff.err")"
MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" >/dev/null 2>"$work/man.err" || fail "man failed"
[ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"
text=$(groff -man -Tascii -P-cbou "$manual" 2>/dev/null)
section() { awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name) } inside' <<<"$text"; }

for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
  grep -qx "$heading" <<<"$text" || fail "no section $heading"
done
grep -qE "^       $name +- " <<<"$(section NAME)" || fail "NAME does not name $name"

# The options of the tool's --help and of each of its commands' --help.
"$tool" --help >"$work/help.txt"
commands=$(sed -n '/^Subcommands:/,/^$/p' "$work/help.txt" | sed -nE 's/^  ([a-z]+) .*/\1/p')
for command in $commands; do
  "$tool" "$command" --help >>"$work/help.txt"
  grep -qE "^       $name $command( |$)" <<<"$(section SYNOPSIS)" || fail "SYNOPSIS lacks the command $command"
  grep -qE "^       $command( |$)" <<<"$(section COMMANDS)" || fail "COMMANDS does not describe $command"
done
# The options are the first column of the lists under "Options:".
tool_options=$(grep -oE -- '^  (-[a-zA-Z],)?--[a-z][a-z-]+' "$work/help.txt" | grep -oE -- '--[a-z][a-z-]+' | sort -u)
page_options=$(section OPTIONS | grep -oE -- '--[a-z][a-z-]+' | sort -u)
for option in $tool_options; do
  grep -qF -- "$option" <<<"$(section SYNOPSIS)" || fail "SYNOPSIS lacks $option"
  grep -qE -- "^       (-[a-z], )?$option( |$)" <<<"$(section OPTIONS)" || fail "OPTIONS does not describe $option"
done
[ "$tool_options" = "$page_options" ] \
  || fail "options of the tool [$(echo $tool_options)] and of the page [$(echo $page_options)] differ"

# The exit statuses: the page explains 0 and 2, and the tool gives them for --version and a
# bad command line.
for status in 0 2; do
  grep -qE "^       $status +[A-Z]" <<<"$(section "EXIT STATUS")" || fail "exit status $status not explained"
done
set +e
"$tool" --version >"$work/version.txt" 2>&1
version_status=$?
"$tool" --no-such-option >/dev/null 2>&1
bad_status=$?
set -e
[ "$version_status" = 0 ] && grep -qx "$name [0-9.]*" "$work/version.txt" || fail "--version: status $version_status, [$(cat "$work/version.txt")]"
[ "$bad_status" = 2 ] || fail "a bad command line gave status $bad_status"

if [ -f "$build_dir/cmake_install.cmake" ]; then
  cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.out" 2>&1 \
    || fail "cmake --install failed: $(cat "$work/install.out")"
  installed="$work/prefix/share/man/man1/$(basename "$manual")"
  cmp -s "$manual" "$installed" || fail "the page is not installed as $installed"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "manual test of $name passed"
