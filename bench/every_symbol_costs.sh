#!/usr/bin/env bash
# What --all (every symbol, as the window reads) costs beside one symbol: each corpus picture, and
# white pages of 1200 x 900 and 4000 x 3000 and a 1000 x 800 page of noise (ImageMagick's convert;
# not kept), read in a process of its own, best of REPEATS, for each CLI in turn picture by
# picture, so that both see the same load. Prints the corpus totals, the median and 90th
# percentile of the pictures' ratios, the worst picture, and the pages one by one.
# Usage: bench/every_symbol_costs.sh JOBS REPEATS CLI...
set -euo pipefail

jobs=${1:?usage: bench/every_symbol_costs.sh JOBS REPEATS CLI...}
repeats=${2:?usage: bench/every_symbol_costs.sh JOBS REPEATS CLI...}
shift 2
[ $# -gt 0 ] || { echo "usage: bench/every_symbol_costs.sh JOBS REPEATS CLI..." >&2; exit 1; }
corpus=$(dirname "$0")/../tests/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 1200x900 xc:white "$work/white-1200x900.png"
convert -size 4000x3000 xc:white "$work/white-4000x3000.png"
convert -size 1000x800 xc:gray50 -attenuate 1.5 +noise Uniform "$work/noise-1000x800.png"
mapfile -t pictures < <(find "$corpus" -maxdepth 1 -type f \
  \( -iname '*.gif' -o -iname '*.jpg' -o -iname '*.bmp' -o -iname '*.png' \) | sort)
pages=("$work/white-1200x900.png" "$work/white-4000x3000.png" "$work/noise-1000x800.png")

# Best of the repeats, in milliseconds, of one read.
best_ms() {
  local best=""
  for ((r = 0; r < repeats; r++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    local t=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

for picture in "${pictures[@]}" "${pages[@]}"; do
  for ((c = 1; c <= $#; c++)); do
    cli=${!c}
    one=$(best_ms "$cli" --jobs "$jobs" "$picture")
    all=$(best_ms "$cli" --jobs "$jobs" --all "$picture")
    echo "$(basename "$picture") $one $all" >>"$work/times.$c"
  done
done

for ((c = 1; c <= $#; c++)); do
  echo "${!c} (--jobs $jobs, best of $repeats):"
  head -n "${#pictures[@]}" "$work/times.$c" >"$work/corpus"
  awk '{ print ($3 + 0.5) / ($2 + 0.5) }' "$work/corpus" | sort -g >"$work/ratios"
  n=$(wc -l <"$work/ratios")
  median=$(sed -n "$(((n + 1) / 2))p" "$work/ratios")
  ninetieth=$(sed -n "$(((9 * n + 5) / 10))p" "$work/ratios")
  awk -v median="$median" -v ninetieth="$ninetieth" '
    { one += $2; all += $3
      if (NR == 1 || $3 - $2 > worst) { worst = $3 - $2; name = $1; wone = $2; wall = $3 } }
    END {
      printf "  corpus %d pictures: %.2f s without --all, %.2f s with; ratio median %.2f, 90th %.2f\n",
             NR, one / 1000, all / 1000, median, ninetieth
      printf "  most added: %s %d ms against %d\n", name, wone, wall }' "$work/corpus"
  tail -n "${#pages[@]}" "$work/times.$c" | awk '{ printf "  %s: %d ms without --all, %d with\n", $1, $2, $3 }'
done
