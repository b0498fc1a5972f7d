#!/usr/bin/env bash
# Black-box test of the whole tool on the development corpus: every picture is read or refused,
# never misread, and each category reads at least its floor. Prints the reads per category.
# Usage: read_corpus.sh KELVARO_CLI [OPTION...]   (options are passed on to kelvaro-cli)
set -uo pipefail
cli=$1
shift
here=$(cd "$(dirname "$0")" && pwd)

declare -A total=() reads=() misreads=()
failed=0
while IFS=$'\t' read -r file category _ _ _ _ _ hex _; do
  [ "$file" = file ] && continue
  got=$("$cli" --payload "$@" -- "$here/$file" 2>/dev/null | od -An -v -tx1 | tr -d ' \n')
  total[$category]=$((${total[$category]:-0} + 1))
  if [ -z "$got" ]; then
    continue
  elif [ "$got" = "$hex" ]; then
    reads[$category]=$((${reads[$category]:-0} + 1))
  else
    misreads[$category]=$((${misreads[$category]:-0} + 1))
    echo "MISREAD $file: got $got"
    failed=1
  fi
done < "$here/manifest.tsv"

declare -A floor=()
while IFS=$'\t' read -r category value; do
  [ "$category" = category ] || floor[$category]=$value
done < "$here/floors.tsv"

all=0
allTotal=0
printf '%-12s %5s %5s %8s\n' category read of misread
for category in $(printf '%s\n' "${!total[@]}" | sort); do
  r=${reads[$category]:-0}
  all=$((all + r))
  allTotal=$((allTotal + total[$category]))
  printf '%-12s %5d %5d %8d\n' "$category" "$r" "${total[$category]}" "${misreads[$category]:-0}"
  if [ "$r" -lt "${floor[$category]:-0}" ]; then
    echo "  below the floor of ${floor[$category]} for $category"
    failed=1
  fi
done
printf '%-12s %5d %5d\n' all "$all" "$allTotal"
exit $failed
