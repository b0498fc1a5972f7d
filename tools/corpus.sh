#!/bin/bash
# usage: corpus.sh CLI [extra options]
cli=$1; shift
dir=/work/shared/corpus-dev
tail -n +2 $dir/manifest.tsv | while IFS=$'\t' read file cat sev kind cols ec mod hex rest; do
  out=$(timeout 60 $cli --payload "$@" $dir/$file 2>/dev/null | xxd -p | tr -d '\n'); rc=$?
  if [ -z "$out" ]; then r=none; elif [ "$out" == "$hex" ]; then r=read; else r=MISREAD; fi
  echo "$cat $r $file"
done > ${CORPUS_OUT:-/tmp/extend-corpus.out}
awk '{t[$1]++; if($2=="read") r[$1]++; if($2=="MISREAD") m[$1]++} END {for (c in t) printf "%-12s %3d/%3d misread %d\n", c, r[c], t[c], m[c]}' ${CORPUS_OUT:-/tmp/extend-corpus.out} | sort
grep -c read$ ${CORPUS_OUT:-/tmp/extend-corpus.out}
