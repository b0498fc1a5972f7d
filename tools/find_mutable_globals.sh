#!/bin/sh
# Lists namespace-scope variables that are neither constexpr nor const, and function-local statics,
# in the given folders (default: decoder recognizer). No output: none found.
dirs=${*:-decoder recognizer}
grep -rnE '^(static |inline |extern |thread_local )*[A-Za-z_][A-Za-z0-9_:<>, ]*[ &*]+[a-z][A-Za-z0-9_]*(\[[^]]*\])*( = [^()]*|\{[^}]*\})?;' $dirs |
  grep -vE ':[0-9]+:(inline )?(static )?(constexpr|const|using|typedef|return|namespace) '
# (a static member function, a name followed by its parameters, is not a variable)
grep -rnE '^\s+(static|thread_local)\s' $dirs | grep -vE 'static_(cast|assert)|static constexpr|static const ' |
  grep -vE '^[^:]+:[0-9]+:\s+static [A-Za-z_][A-Za-z0-9_:<>, ]*[ &*]+[A-Za-z_][A-Za-z0-9_]*\('
exit 0
