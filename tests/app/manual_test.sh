#!/usr/bin/env bash
# The manual page: it renders without a single warning, it names every option and every
# settings key that the program knows (and none that it does not), and `make install`
# puts it in share/man/man1. Without groff or man the test cannot run: it is reported as
# skipped (exit status 77).
# Usage: manual_test.sh MANUAL RENEWALS BUILD-DIR [RENEWALS-DATA]
set -euo pipefail
manual=$1
renewals=$2
build_dir=$3
data_tool=${4:-}

for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Rendered by groff with every warning on: nothing on standard error.
groff -ww -man -Tutf8 "$manual" >"$work/page.txt" 2>"$work/groff.err" || fail "groff failed"
[ -s "$work/groff.err" ] && fail "groff warns: $(cat "$work/groff.err")"
# And by man, which also runs its own checks of the page.
MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" >"$work/man.txt" 2>"$work/man.err" || fail "man failed"
[ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"
[ "$(wc -l <"$work/man.txt")" -gt 100 ] || fail "man rendered only $(wc -l <"$work/man.txt") lines"
# The plain text of the page, without the overstriking of bold and underline.
text=$(groff -man -Tascii -P-cbou "$manual" 2>/dev/null)

# The sections an operator and an office programmer look for.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "SCRIPTED MODE" SETTINGS FILES "RENEWAL HISTORY" "EXIT STATUS" \
  "WHEN THINGS GO WRONG" ENVIRONMENT; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done

# Only the text of one section, from its heading to the next one.
section() { awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name) } inside' <<<"$text"; }

# Every long option of the program's own --help is in SYNOPSIS and in OPTIONS, and the page
# names no option that the program does not have.
"$renewals" --help >"$work/help.txt"
program_options=$(grep -oE -- '--[a-z][a-z-]+' "$work/help.txt" | grep -vx -- '--help' | sort -u)
[ -n "$program_options" ] || fail "no options found in --help"
page_options=$(section OPTIONS | grep -oE -- '--[a-z][a-z-]+' | grep -vx -- '--help' | sort -u)
for option in $program_options; do
  grep -qF -- "[$option" <<<"$(section SYNOPSIS)" || fail "SYNOPSIS lacks $option"
  grep -qE -- "^       $option( |$)" <<<"$(section OPTIONS)" || fail "OPTIONS does not describe $option"
done
[ "$program_options" = "$page_options" ] \
  || fail "options of the program [$(echo $program_options)] and of the page [$(echo $page_options)] differ"

# The renewal history's section names the data tool's commands that read it (their options
# are the data tool's page's, checked against its --help by tool_manual_test.sh).
if [ -n "$data_tool" ]; then
  history_text=$(section "RENEWAL HISTORY" | tr -s ' \n' '  ')
  for command in runs history due undo; do
    "$data_tool" "$command" --help >/dev/null || fail "renewals-data has no command $command"
    grep -qF "renewals-data $command" <<<"$history_text" || fail "RENEWAL HISTORY does not name renewals-data $command"
  done
fi

# The settings keys: the program names the ones it knows when it meets an unknown one.
printf 'no-such-key = 1\n' >"$work/bad.conf"
set +e
"$renewals" --config "$work/bad.conf" </dev/null >/dev/null 2>"$work/keys.err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "an unknown settings key gave status $status"
known=$(sed -n 's/.*(known: \(.*\))$/\1/p' "$work/keys.err" | tr -d ',')
[ -n "$known" ] || fail "the program did not name its settings keys: $(cat "$work/keys.err")"
page_keys=$(section SETTINGS | sed -nE 's/^       ([a-z][a-z-]+(-N)?)(  +as .*)?$/\1/p' | sort -u)
[ "$(tr ' ' '\n' <<<"$known" | sort -u)" = "$page_keys" ] \
  || fail "settings keys of the program [$known] and of the page [$(echo $page_keys)] differ"

# The settings file's places, in the program's order of precedence.
places=$(section SETTINGS | grep -oE -- '--config|\$RENEWALS_CONFIG|\$XDG_CONFIG_HOME/renewals/renewals\.conf|~/\.config/renewals/renewals\.conf' | sed -n 1,4p | tr '\n' ' ')
[ "$places" = '--config $RENEWALS_CONFIG $XDG_CONFIG_HOME/renewals/renewals.conf ~/.config/renewals/renewals.conf ' ] \
  || fail "the settings file's places read: $places"

# Each exit status the program returns is explained, and each error code of the error line.
for status in 0 1 2 3 4 126 127; do
  grep -qE "^       $status +[A-Z]" <<<"$(section "EXIT STATUS")" || fail "exit status $status not explained"
done
for code in 53 70 61 57 6; do
  grep -qE "^       $code +[A-Z]" <<<"$(section "WHEN THINGS GO WRONG")" || fail "error code $code not explained"
done
grep -qF 'FILE IN USE ( code location ) TYPE (R)ETRY OR (E)ND' <<<"$text" || fail "no FILE IN USE line"
grep -qF 'CHECK PRINTER. TYPE (R)ETRY OR (E)ND' <<<"$text" || fail "no CHECK PRINTER line"
for name in F_OFD_SETLK F_RDLCK F_WRLCK 'l_len = 0'; do
  grep -qF -- "$name" <<<"$(section FILES)" || fail "the locking convention does not name $name"
done

# `make install` runs cmake --install: the page lands in share/man/man1, unchanged.
if [ -f "$build_dir/cmake_install.cmake" ]; then
  cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.out" 2>&1 \
    || fail "cmake --install failed: $(cat "$work/install.out")"
  installed=$(find "$work/prefix" -path '*/man1/renewals.1')
  [ -n "$installed" ] || fail "no man1/renewals.1 installed under the prefix"
  [ -z "$installed" ] || [ "$installed" = "$work/prefix/share/man/man1/renewals.1" ] \
    || fail "the manual page went to $installed"
  [ -z "$installed" ] || cmp -s "$manual" "$installed" || fail "the installed page differs from $manual"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "manual test passed"
