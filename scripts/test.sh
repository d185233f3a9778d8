#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the local servers, runs every test,
# stops the servers. Exits non-zero when anything fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/setup.sh

export TAVROLAN_RUN=$top/.run
trap 'bash "$top/services/stop.sh" > /dev/null || true' EXIT
echo "== starting servers"
start_output=$(bash services/start.sh)
echo "$start_output"
TAVROLAN_CONF=$(tail -n 1 <<< "$start_output")
export TAVROLAN_CONF
rm -f "$TAVROLAN_RUN"/data/test_*.fdb

echo "== running tests"
status=0
# Most tests wait on the servers and on timers rather than the processor: a small machine still
# runs four at a time. The real-time tests (label timed) run alone all the same (RUN_SERIAL).
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 || status=$?

# The player tests again in sanitizer builds (only their targets are built).
for sanitizer in address:asan thread:tsan; do
  tree=build-${sanitizer#*:}
  sanitizer=${sanitizer%:*}
  echo "== player tests under the $sanitizer sanitizer"
  if cmake -S "$top" -B "$top/$tree" -G Ninja -DTAVROLAN_SANITIZE=$sanitizer -DTAVROLAN_BENCH=OFF > /dev/null &&
     cmake --build "$top/$tree" --target player_tests -j "$(nproc)"; then
    ASAN_OPTIONS=detect_leaks=1 TSAN_OPTIONS=halt_on_error=1 \
      ctest --test-dir "$tree" -L player --output-on-failure -j "$jobs" --timeout 600 || status=1
  else
    status=1
  fi
done
rm -f "$TAVROLAN_RUN"/data/test_*.fdb
exit $status
