#!/usr/bin/env bash
# scripts/demo.sh with ports taken by another program: within a minute, before anything is built
# or started, it names every taken port with the variable that moves it, and ends with an error.
set -euo pipefail
top=$1
# shellcheck source=tests/services/own_run.sh
. "$(dirname "$0")/own_run.sh" demo-ports
# shellcheck source=tests/services/demo_tree.sh
. "$(dirname "$0")/demo_tree.sh"

# Another program listens on the HTTP port and on the second streaming port.
read -r -a rtmp <<< "$TAVROLAN_RTMP_PORTS"
python3 -c '
import socket, sys, time
socks = []
for port in sys.argv[1:]:
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", int(port))); s.listen(); socks.append(s)
print("listening", flush=True)
time.sleep(120)' "$TAVROLAN_HTTP_PORT" "${rtmp[1]}" > "$run/listener.out" &
listener=$!
trap 'kill "$listener" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 1 50); do grep -q listening "$run/listener.out" && break; sleep 0.1; done
grep -q listening "$run/listener.out" || fail "the test's listener did not start"

status=0
timeout 60 bash "$tree/scripts/demo.sh" > "$run/demo.out" 2>&1 || status=$?
cat "$run/demo.out"
[ "$status" != 124 ] || fail "demo.sh did not end within a minute"
[ "$status" != 0 ] || fail "demo.sh went on with ports taken"
grep -q "port $TAVROLAN_HTTP_PORT is taken by another program: set TAVROLAN_HTTP_PORT" "$run/demo.out" ||
  fail "the taken HTTP port is not named with TAVROLAN_HTTP_PORT"
grep -q "port ${rtmp[1]} is taken by another program: set TAVROLAN_RTMP_PORTS" "$run/demo.out" ||
  fail "the taken streaming port is not named with TAVROLAN_RTMP_PORTS"
if grep -E -q "port ($TAVROLAN_DB_PORT|$TAVROLAN_FTP_PORT|${rtmp[0]}) " "$run/demo.out"; then
  fail "a free port is named as taken"
fi
[ "$(cat "$calls")" = "setup.sh --packages" ] || fail "demo.sh did more than install packages: $(cat "$calls")"
echo "demo.sh with ports taken: 1 passed, 0 failed"
