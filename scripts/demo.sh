#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the local servers with demo data and
# launches the client against them. The servers keep running; services/stop.sh stops them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/setup.sh

export TAVROLAN_RUN=$top/.run
# The release the demo's Update command installs: the same client, built as version 100130.
echo "== building the demo release (client version 100130)"
cmake -S "$top" -B "$top/build-release" -G Ninja -DTAVROLAN_CLIENT_VERSION=100130 -DTAVROLAN_TESTS=OFF \
  -DTAVROLAN_BENCH=OFF > /dev/null
cmake --build "$top/build-release" --target Tavrolan -j "$(nproc)"

echo "== starting servers with demo data"
start_output=$(bash services/start.sh --demo)
echo "$start_output"
TAVROLAN_CONF=$(tail -n 1 <<< "$start_output")
export TAVROLAN_CONF

# The installed application: its folder is the updater's AppFolder (start.sh writes it).
app=$TAVROLAN_RUN/app
mkdir -p "$app"
if [ ! -x "$app/tavrolan" ]; then
  install -m 0755 "$top/build/client/Tavrolan" "$app/tavrolan"
fi
cd "$app"

echo "== starting Tavrolan (demo accounts: see README)"
"$app/tavrolan" || true
# The updater never restarts the client: wait for it to end, then start the installed client again.
sleep 1
if pgrep -x KXUpdate9 > /dev/null; then
  echo "== waiting for the updater to end"
  while pgrep -x KXUpdate9 > /dev/null; do sleep 1; done
  echo "== starting the installed Tavrolan again"
  exec "$app/tavrolan"
fi
