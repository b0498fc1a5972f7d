#!/usr/bin/env bash
# Batch speed of kelvaro-cli: the pictures of a folder read with --jobs 8 against --jobs 1, the
# outputs compared byte for byte. Usage: bench/batch_jobs.sh FOLDER [CLI] [REPEATS]
set -euo pipefail

folder=${1:?usage: bench/batch_jobs.sh FOLDER [CLI] [REPEATS]}
cli=${2:-build/cli/kelvaro-cli}
repeats=${3:-5}
mapfile -t pictures < <(find "$folder" -maxdepth 1 -type f \
  \( -iname '*.gif' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.bmp' -o -iname '*.png' \) | sort)
[ ${#pictures[@]} -gt 0 ] || { echo "no pictures in $folder" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of the repeats, in seconds, of one batch run; its output kept for the comparison.
best_time() {
  local jobs=$1 best=""
  for ((r = 0; r < repeats; r++)); do
    local start end
    start=$(date +%s.%N)
    "$cli" --verbose --jobs "$jobs" "${pictures[@]}" >"$work/out.$jobs" 2>"$work/err.$jobs" || true
    end=$(date +%s.%N)
    best=$(echo "$start $end $best" | awk '{t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3}')
  done
  echo "$best"
}

one=$(best_time 1)
eight=$(best_time 8)
cmp "$work/out.1" "$work/out.8"
cmp "$work/err.1" "$work/err.8"
echo "pictures: ${#pictures[@]}, processors: $(nproc)"
echo "--jobs 1: ${one} s, --jobs 8: ${eight} s (best of $repeats)"
echo "speed-up: $(awk -v a="$one" -v b="$eight" 'BEGIN { printf "%.2f", a / b }')x; outputs identical"
