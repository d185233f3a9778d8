#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the local servers, runs every test,
# stops the servers. Exits non-zero when anything fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# A compiler warning fails the run.
TAVROLAN_WERROR=ON bash scripts/setup.sh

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

# The player tests again in sanitizer builds (only their targets are built). Their time checks are
# skipped there, so the AddressSanitizer run goes on while the ThreadSanitizer tree builds.
build_sanitized() {  # SANITIZER TREE
  echo "== building the player tests under the $1 sanitizer ($2/)"
  cmake -S "$top" -B "$top/$2" -G Ninja -DTAVROLAN_SANITIZE="$1" -DTAVROLAN_BENCH=OFF > /dev/null &&
    cmake --build "$top/$2" --target player_tests -j "$(nproc)"
}
run_sanitized() {  # TREE
  ASAN_OPTIONS=detect_leaks=1 \
    TSAN_OPTIONS="halt_on_error=1 suppressions=$top/tests/player/tsan.supp" \
    ctest --test-dir "$top/$1" -L player --output-on-failure -j "$jobs" --timeout 600
}
asan_status=1
asan_log=$(mktemp)
if build_sanitized address build-asan; then
  run_sanitized build-asan > "$asan_log" 2>&1 &
  asan_run=$!
  build_sanitized thread build-tsan && tsan_built=1 || tsan_built=0
  wait "$asan_run" && asan_status=0
  echo "== player tests under the address sanitizer"
  cat "$asan_log"
  [ "$asan_status" = 0 ] || status=1
  echo "== player tests under the thread sanitizer"
  if [ "$tsan_built" = 1 ]; then
    run_sanitized build-tsan || status=1
  else
    status=1
  fi
else
  status=1
  build_sanitized thread build-tsan && run_sanitized build-tsan || true
fi
rm -f "$asan_log"
rm -f "$TAVROLAN_RUN"/data/test_*.fdb
exit $status
