# Sourced by the services tests: a run folder and free loopback ports of the test's own (never the
# shared servers'), and the servers started there stopped and the folder removed at the exit.
# Sets run, ports (the nine ports) and the TAVROLAN_* variables of services/start.sh.
run=$(mktemp -d "/tmp/tavrolan-$1-XXXXXX")
export TAVROLAN_RUN=$run
claim=
cleanup() {
  bash "$top/services/stop.sh" > /dev/null 2>&1 || true
  rm -rf "$run"
  [ -z "$claim" ] || rmdir "$claim" 2> /dev/null || true
}
trap cleanup EXIT

# Nine ports below the range the kernel hands out for outgoing connections (a port it chose for a
# bind to port 0 is free again once that socket closes, and any connection on the machine may take
# it as its own end before start.sh binds it), in a block of ten claimed by a folder of its own, so
# that services tests running side by side never pick the same ports.
read -r claim ports_text <<< "$(python3 - <<'PY'
import os, random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
top = low if low > 21000 else 30000
def free(port):
    probe = socket.socket()
    try:
        probe.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        probe.close()
for block in random.sample(range((top - 20000) // 10), k=(top - 20000) // 10):
    claim = f"/tmp/tavrolan-test-ports-{block}"
    try:
        os.mkdir(claim)
    except FileExistsError:
        continue
    ports = [20000 + block * 10 + k for k in range(9)]
    if all(free(port) for port in ports):
        print(claim, ",".join(map(str, ports)))
        break
    os.rmdir(claim)
PY
)"
IFS=, read -r -a ports <<< "${ports_text:-}"
[ "${#ports[@]}" = 9 ] || { echo "FAIL: no block of nine free ports below the outgoing range" >&2; exit 1; }
export TAVROLAN_DB_PORT=${ports[0]} TAVROLAN_ECHO_PORT=${ports[1]} TAVROLAN_HTTP_PORT=${ports[2]} \
  TAVROLAN_HTTPS_PORT=${ports[3]} TAVROLAN_RTMP_PORTS="${ports[4]} ${ports[5]} ${ports[6]}" \
  TAVROLAN_RECORDING_PORT=${ports[7]} TAVROLAN_FTP_PORT=${ports[8]}

fail() { echo "FAIL: $*" >&2; exit 1; }
