#!/bin/sh
# The check must fail on the planted library and name every planted object.
# Usage: expect_planted.sh CHECK_SCRIPT LIBRARY READELF
output=$(sh "$1" "$2" "$3")
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 1 ]; then
  echo "expected exit status 1, got $status"
  exit 1
fi
for name in planted::gTable planted::gName planted::Counter planted::gSplit \
  "planted::(anonymous namespace)::indented" planted::gPerThread planted::gInline \
  "planted::Touch()::calls"; do
  if ! printf '%s\n' "$output" | grep -qF "$name"; then
    echo "not found: $name"
    exit 1
  fi
done
