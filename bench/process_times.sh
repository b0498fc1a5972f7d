#!/usr/bin/env bash
# Whole-process figures of kelvaro-cli: median wall time over many runs of --version and of
# --payload on the sample, and the peak resident set on a 1200 × 900 JPEG of a label on a desk.
# Usage: bench/process_times.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-200}
cli="$build/cli/kelvaro-cli"
root=$(cd "$(dirname "$0")/.." && pwd)
sample="$root/samples/boarding-pass.gif"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }

# Median of `runs` wall times in milliseconds, by hyperfine where it is installed.
median_ms() {
  if command -v hyperfine >/dev/null; then
    hyperfine -N --runs "$runs" --warmup 10 --ignore-failure --export-json "$work/run.json" \
      "$*" >/dev/null 2>&1
    python3 -c 'import json,sys; print("%.2f" % (1000 * json.load(open(sys.argv[1]))["results"][0]["median"]))' \
      "$work/run.json"
  else
    local times=()
    for _ in $(seq "$runs"); do
      local start end
      start=$(date +%s%N)
      "$@" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      times+=($(( (end - start) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f\n", a[int((NR+1)/2)] / 1000}'
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The label: the sample's symbol on white, on a textured, unevenly lit desk.
label="$work/label-1200x900.jpg"
convert -size 1200x900 -seed 7 plasma:grey40-grey60 -blur 0x2 \
  \( "$sample" -resize 900x -bordercolor white -border 40 \) -gravity center -composite \
  -quality 90 "$label"

echo "kelvaro-cli --version, median of $runs runs: $(median_ms "$cli" --version) ms"
echo "kelvaro-cli --payload $(basename "$sample"), median of $runs runs: $(median_ms "$cli" --payload "$sample") ms"
if [ -x /usr/bin/time ]; then
  status=0
  /usr/bin/time -v "$cli" --payload "$label" >/dev/null 2>"$work/time.txt" || status=$?
  echo "kelvaro-cli --payload on the 1200 x 900 label (exit $status):" \
    "peak resident set $(awk -F': ' '/Maximum resident/ {printf "%.1f MB", $2 / 1024}' "$work/time.txt")"
fi
