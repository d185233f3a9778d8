# Sourced by the services tests: a run folder and free loopback ports of the test's own (never the
# shared servers'), and the servers started there stopped and the folder removed at the exit.
# Sets run, ports (the nine ports) and the TAVROLAN_* variables of services/start.sh.
run=$(mktemp -d "/tmp/tavrolan-$1-XXXXXX")
export TAVROLAN_RUN=$run
cleanup() { bash "$top/services/stop.sh" > /dev/null 2>&1 || true; rm -rf "$run"; }
trap cleanup EXIT

read -r -a ports <<< "$(python3 - <<'PY'
import socket
socks = [socket.socket() for _ in range(9)]
for s in socks: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))
PY
)"
export TAVROLAN_DB_PORT=${ports[0]} TAVROLAN_ECHO_PORT=${ports[1]} TAVROLAN_HTTP_PORT=${ports[2]} \
  TAVROLAN_HTTPS_PORT=${ports[3]} TAVROLAN_RTMP_PORTS="${ports[4]} ${ports[5]} ${ports[6]}" \
  TAVROLAN_RECORDING_PORT=${ports[7]} TAVROLAN_FTP_PORT=${ports[8]}

fail() { echo "FAIL: $*" >&2; exit 1; }
