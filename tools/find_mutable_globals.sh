#!/bin/sh
# Lists every object that a built library keeps in writable memory (the .data, .bss, .tdata and
# .tbss sections and their per-symbol variants), read from its symbol table; exits 1 if any.
# Usage: find_mutable_globals.sh LIBRARY.a [READELF]
#
# Relocated constants (vtables, type information, tables of pointers) live in .data.rel.ro, which
# the loader makes read-only once it has relocated them, so they are not looked at. Neither are
# the DW.ref.* pointers, which the compiler emits for the exception tables and only the loader
# writes.
set -eu
library=${1:?usage: find_mutable_globals.sh LIBRARY.a [READELF]}
readelf=${2:-readelf}

# Function-local statics of const type, built once on their first use (thread-safe, behind the
# guard variable the compiler adds) and only read afterwards. Each with its reason.
# Mangled names: they are exact whatever the compiler, and `_ZZ` marks a name local to a function.
allowed='
_ZZN7kelvaro12_GLOBAL__N_113LookUpPatternEiRKSt5arrayIhLm8EEE5index the codeword index, hashed from the pattern table on first use
'

if [ ! -f "$library" ]; then
  echo "$library: no such library" >&2
  exit 2
fi
if ! command -v "$readelf" >/dev/null 2>&1; then
  echo "$readelf: not found" >&2
  exit 2
fi
if command -v c++filt >/dev/null 2>&1; then demangle=c++filt; else demangle=cat; fi

# A symbol (or, for a writable section holding no symbol, the section) per line:
# member, section, mangled name.
found=$("$readelf" -SsW "$library" | awk -v allowed="$allowed" '
  BEGIN {
    n = split(allowed, lines, "\n")
    for (i = 1; i <= n; ++i) {
      split(lines[i], words, " ")
      if (words[1] == "") continue
      if (words[1] !~ /^_ZZ/) { print "allowed list: " words[1] " is not a function-local static" > "/dev/stderr"; bad = 1 }
      ok[words[1]] = 1
      ok["_ZGV" substr(words[1], 3)] = 1  # its guard variable
    }
    if (bad) exit 2
  }
  function report(member, section, name) { print member "\t" section "\t" name }
  function flush(   s) {
    for (s in size) if (writable[s] && size[s] > 0 && !named[s]) report(member, secname[s], "(no symbol)")
    delete size; delete writable; delete secname; delete named
  }
  /^File: / { flush(); member = $2; sub(/^.*\(/, "", member); sub(/\)$/, "", member); next }
  /^ *\[ *[0-9]+\] / {
    line = $0; sub(/^ *\[ */, "", line); index_ = line + 0; sub(/^[0-9]+\] */, "", line)
    count = split(line, f, " ")
    flags = count == 10 ? f[7] : ""
    secname[index_] = f[1]
    size[index_] = strtonum_hex(f[5])
    writable[index_] = flags ~ /W/ && f[1] !~ /^\.data\.rel\.ro/
    next
  }
  /^ *[0-9]+: [0-9a-f]+ / {
    type = $4; ndx = $7; name = $8
    if (type == "SECTION" || type == "FILE") next
    if (ndx == "COM") { if (!ok[name]) report(member, "COMMON", name); next }
    if (ndx !~ /^[0-9]+$/ || !writable[ndx]) next
    named[ndx] = 1
    if (name ~ /^DW\.ref\./ || ok[name]) next
    report(member, secname[ndx], name)
  }
  END {
    flush()
    if (member == "") { print "no object files read" > "/dev/stderr"; exit 2 }
  }
  function strtonum_hex(h,   v, i, c) {
    v = 0
    for (i = 1; i <= length(h); ++i) { c = index("0123456789abcdef", tolower(substr(h, i, 1))); v = v * 16 + c - 1 }
    return v
  }
')
if [ -n "$found" ]; then
  echo "Writable objects in $library (member, section, object):"
  printf '%s\n' "$found" | $demangle
  exit 1
fi
