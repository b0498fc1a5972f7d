#!/usr/bin/env bash
# Lists the dynamic symbols of an installed shared library that are not its public interface:
# C++ names must be entries marked KELVARO_EXPORT in the public headers (or members of a class so
# marked), C names must be declared in kelvaro_c.h, and standard library instantiations may name
# public types only. Prints the offenders and fails when there are any.
# Usage: exported_symbols.sh LIBRARY HEADER_DIR
set -euo pipefail
library=$1
headers=$2

# Functions: "KELVARO_EXPORT <type> Name(", classes: "class KELVARO_EXPORT Name".
exported=$(cat "$headers"/*.h | tr '\n' ' ' |
  grep -oE 'KELVARO_EXPORT [^;(){}]*[A-Za-z_][A-Za-z0-9_]*\(|class KELVARO_EXPORT [A-Za-z_][A-Za-z0-9_]*' |
  sed -E 's/\($//; s/.*[^A-Za-z0-9_]//' | sort -u)
types=$(cat "$headers"/*.h | grep -oE '(struct|class|enum class|enum) (KELVARO_EXPORT )?[A-Z][A-Za-z0-9_]*' |
  awk '{print $NF}' | sort -u)
[ -n "$exported" ] || { echo "no KELVARO_EXPORT entry found in $headers"; exit 1; }

is_public() {  # NAME after "kelvaro::": its first component is an exported entry or a public type
  # (an ABI tag, as "[abi:cxx11]" on an entry that returns a std::string, is not part of the name)
  local first=${1%%[:(<[]*}
  grep -qxF "$first" <<<"$exported" && return 0
  [ "${2:-}" = type ] && grep -qxF "$first" <<<"$types"
}

bad=0
while IFS= read -r symbol; do
  case "$symbol" in
    _init | _fini | _edata | _end | __bss_start) continue ;;
    kelvaro_*)
      grep -qE "\\b${symbol}\\(" "$headers/kelvaro_c.h" && continue ;;
    kelvaro::*)
      is_public "${symbol#kelvaro::}" && continue ;;
    *)
      # Standard library code (templates instantiated for the API, typeinfo, vtables): a std::
      # name before the arguments, whatever the return type, and only public kelvaro names in it.
      head=${symbol%%(*}
      if [[ "$head" =~ (^|[\ \*\&])(std|__gnu_cxx):: ]]; then
        ok=1
        while read -r name; do
          is_public "${name#kelvaro::}" type || ok=0
        done < <(grep -oE 'kelvaro::[A-Za-z_][A-Za-z0-9_]*' <<<"$symbol" || true)
        [ $ok -eq 1 ] && continue
      fi ;;
  esac
  echo "not public: $symbol"
  bad=1
done < <(nm -D --defined-only "$library" | c++filt | sed -E 's/^[0-9a-f]+ [A-Za-z] //')
exit $bad
