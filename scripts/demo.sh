#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the local servers with demo data and
# launches the client against them. The servers keep running; services/stop.sh stops them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/setup.sh

export TAVROLAN_RUN=$top/.run
echo "== starting servers with demo data"
start_output=$(bash services/start.sh --demo)
echo "$start_output"
TAVROLAN_CONF=$(tail -n 1 <<< "$start_output")
export TAVROLAN_CONF

echo "== starting Tavrolan (demo accounts: see README)"
exec "$top/build/client/Tavrolan"
