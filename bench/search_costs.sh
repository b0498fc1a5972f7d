#!/usr/bin/env bash
# Whole-process cost of the extended search: median time and peak resident set of kelvaro-cli
# on the corpus photo it searches through without reading (--jobs 1 and 16), on a 7000 x 7000
# noisy JPEG made here (ImageMagick's convert; not kept), and on the whole corpus in one process
# (--jobs 1 and 8). Usage: bench/search_costs.sh [CLI] [REPEATS]
set -euo pipefail

cli=${1:-build/cli/kelvaro-cli}
repeats=${2:-5}
corpus=$(dirname "$0")/../tests/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Camera-like grain (about 14 MB) and a faint one (about 1 MB): both enter the search.
convert -size 7000x7000 xc:gray60 -attenuate 0.6 +noise Gaussian -quality 85 "$work/noise7000.jpg"
convert -size 7000x7000 xc:gray50 -attenuate 1.5 +noise Uniform -colorspace gray -quality 80 \
  "$work/faint7000.jpg"
mapfile -t pictures < <(find "$corpus" -maxdepth 1 -type f \
  \( -iname '*.gif' -o -iname '*.jpg' -o -iname '*.bmp' -o -iname '*.png' \) | sort)

# Median seconds and median peak KB of the repeats of one command.
measure() {
  local label=$1
  shift
  local times=() peaks=()
  for ((r = 0; r < repeats; r++)); do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
    read -r t m < <(tail -n 1 "$work/time")
    times+=("$t")
    peaks+=("$m")
  done
  local t m
  t=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  m=$(printf '%s\n' "${peaks[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  printf '%-40s %8.2f s %8.1f MB\n' "$label" "$t" "$(awk -v k="$m" 'BEGIN { print k / 1024 }')"
}

measure "0038-photo3-long.jpg --jobs 1" "$cli" --jobs 1 --payload "$corpus/0038-photo3-long.jpg"
measure "0038-photo3-long.jpg --jobs 16" "$cli" --jobs 16 --payload "$corpus/0038-photo3-long.jpg"
measure "7000 x 7000 noise --jobs 1" "$cli" --jobs 1 --payload "$work/noise7000.jpg"
measure "7000 x 7000 noise --jobs 16" "$cli" --jobs 16 --payload "$work/noise7000.jpg"
measure "7000 x 7000 faint noise --jobs 1" "$cli" --jobs 1 --payload "$work/faint7000.jpg"
measure "7000 x 7000 faint noise --jobs 16" "$cli" --jobs 16 --payload "$work/faint7000.jpg"
measure "corpus (${#pictures[@]} pictures) --jobs 1" "$cli" --jobs 1 --payload "${pictures[@]}"
measure "corpus (${#pictures[@]} pictures) --jobs 8" "$cli" --jobs 8 --payload "${pictures[@]}"
