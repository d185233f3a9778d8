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
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
rm -f "$TAVROLAN_RUN"/data/test_*.fdb
exit $status
