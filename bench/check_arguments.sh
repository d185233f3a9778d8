#!/usr/bin/env bash
# Every benchmark given prints its usage for --help and ends with 0, and refuses an unknown
# argument with 2, each at once (a benchmark that ran instead would take longer than the limit).
# One given as servers:PATH needs the local servers: without them named (TAVROLAN_RUN,
# TAVROLAN_CONF) it refuses to run with 2 rather than take the source tree's run folder and the
# default ports.
# Usage: check_arguments.sh [servers:]PROGRAM...
set -uo pipefail
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM
for given in "$@"; do
  program=$(realpath "${given#servers:}")
  name=$(basename "$program")
  run=("$program")
  [[ "$program" != *.sh ]] || run=(bash "$program")
  timeout 30 "${run[@]}" --help > "$out" 2>&1
  status=$?
  [ "$status" = 0 ] || fail "$name --help ended with $status"
  grep -qi '^usage' "$out" || fail "$name --help printed no usage: $(head -c 300 "$out")"
  timeout 30 "${run[@]}" --no-such-argument > "$out" 2>&1
  status=$?
  [ "$status" = 2 ] || fail "$name --no-such-argument ended with $status, not 2"
  if [[ "$given" == servers:* ]]; then
    (cd / && timeout 30 env -u TAVROLAN_RUN -u TAVROLAN_CONF "${run[@]}" --short) > "$out" 2>&1
    status=$?
    [ "$status" = 2 ] || fail "$name without the servers named ended with $status, not 2"
    grep -q 'TAVROLAN_RUN' "$out" || fail "$name without the servers named did not say so"
  fi
done
echo "$# benchmarks checked, $failures failures"
[ "$failures" = 0 ]
