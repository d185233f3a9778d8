#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the local servers with demo data and
# launches the client against them. The servers keep running; services/stop.sh stops them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/setup.sh --packages

export TAVROLAN_RUN=$top/.run
# A port taken by another program is named now, with the variable that moves it, not after the build.
echo "== checking the ports"
bash services/check_ports.sh

# Only what the demo runs: the client, the updater, and the release the demo's Update command
# installs (the same client linked from the same libraries as version 100130,
# build/release/client/Tavrolan).
bash scripts/setup.sh --build Tavrolan KXUpdate9 Tavrolan_release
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
# The updater never restarts the client: when this client started one, wait for that updater (by
# its process id, not by its name: another installation's may be running), then start the
# installed client again.
status=0
python3 "$top/scripts/run-client.py" "$app/tavrolan" || status=$?
if [ "$status" = 0 ]; then
  echo "== starting the installed Tavrolan again"
  exec "$app/tavrolan"
fi
