#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the local servers with demo data and
# launches the client against them. The servers keep running; services/stop.sh stops them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# Only what the demo runs: the client, the updater, and the release the demo's Update command
# installs (the same client linked from the same libraries as version 100130,
# build/release/client/Tavrolan).
bash scripts/setup.sh Tavrolan KXUpdate9 Tavrolan_release

export TAVROLAN_RUN=$top/.run
export TAVROLAN_RELEASE_BUILD=$top/build/release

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
