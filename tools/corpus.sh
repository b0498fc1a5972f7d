#!/bin/bash
# Reads per category of a picture corpus: runs `CLI --payload [options]` on every picture of the
# manifest and compares with its expected payload. Usage: tools/corpus.sh CLI [options]
cli=$1
shift
dir=${CORPUS_DIR:-$(dirname "$0")/../tests/corpus}
out=${CORPUS_OUT:-/tmp/kelvaro-corpus.out}
tail -n +2 "$dir/manifest.tsv" | while IFS=$'\t' read -r file cat sev kind cols ec mod hex rest; do
  got=$(timeout 60 "$cli" --payload "$@" "$dir/$file" 2>/dev/null | xxd -p | tr -d '\n')
  if [ -z "$got" ]; then r=none; elif [ "$got" == "$hex" ]; then r=read; else r=MISREAD; fi
  echo "$cat $r $file"
done >"$out"
awk '{t[$1]++; n++; if ($2 == "read") { r[$1]++; a++ } if ($2 == "MISREAD") { m[$1]++; b++ } }
     END { for (c in t) printf "%-12s %3d/%3d misread %d\n", c, r[c], t[c], m[c];
           printf "%-12s %3d/%3d misread %d\n", "~all", a, n, b }' "$out" | sort
