#!/usr/bin/env bash
# The layers of src/ as the includes show them: each folder includes only folders below it
# (so no two folders include each other), nothing under src/ includes tools/, and run
# control, the answer and recovery layer, the printer and the renewal rules shared by several
# modes name no mode by its number. Usage: check_layers.sh SOURCE-DIR
set -uo pipefail
src="$1/src"
status=0

# The rank of each folder: a folder may include only folders of a lower rank. Folders of the
# same rank (the modes' folders, the data and preview modules) may not include each other.
declare -A rank=([platform]=0 [format]=1 [data]=2 [preview]=2 [ask]=3 [printer]=4 [history]=4 [run]=5
                 [newyork]=6 [nonauto]=7 [laser]=7 [app]=8)

for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ -z "${rank[$folder]+set}" ]; then
    echo "src/$folder: a folder without a place in the layers"
    status=1
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    [ "$included" = "$folder" ] && continue
    if [ "$included" = "tools" ] || [ -z "${rank[$included]+set}" ]; then
      echo "${file#"$1"/}: includes $included/, which is not a folder of src/ below it"
      status=1
    elif [ "${rank[$included]}" -ge "${rank[$folder]}" ]; then
      echo "${file#"$1"/}: $folder includes $included, which is not below it"
      status=1
    fi
  done < <(grep -H '#include "[^"]*/' "$dir"*.h "$dir"*.cpp 2>/dev/null)
done

# Mode numbers outside the modes' own rows and letters: code that tests a mode by its number,
# or comments that name one (the system's own texts in quotes, such as "A=AUTO-MODE#6", are
# left out).
shared=("$src"/run/* "$src"/ask/* "$src"/printer/* "$src"/newyork/options.* "$src"/newyork/dates.*
        "$src"/newyork/term.* "$src"/newyork/address_block.*)
if found=$(sed -E 's/"([^"\\]|\\.)*"//g' /dev/null "${shared[@]}" 2>/dev/null | grep -niE '\bmodes? [1-9]\b|\bmodes?-[1-9]\b|mode *#[1-9]|mode *(==|!=) *[0-9]|mode *[<>]=? *[2-9]|\.mode *\( *[0-9]'); then
  echo "a mode named by its number in run control or the shared renewal code:"
  for f in "${shared[@]}"; do
    sed -E 's/"([^"\\]|\\.)*"//g' "$f" | grep -niE '\bmodes? [1-9]\b|\bmodes?-[1-9]\b|mode *#[1-9]|mode *(==|!=) *[0-9]|mode *[<>]=? *[2-9]|\.mode *\( *[0-9]' |
      sed "s|^|${f#"$1"/}:|"
  done
  status=1
fi
[ -n "${found:-}" ] || true

exit $status
