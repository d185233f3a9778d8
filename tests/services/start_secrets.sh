#!/usr/bin/env bash
# services/start.sh --demo on a run folder and ports of its own, called with the owner's login in
# its own environment as a caller might have it: no server it starts (Firebird, echo, nginx with
# its streaming server and recording control, FTP, the demo publishers), nor any process of their
# sessions, has ISC_PASSWORD or ISC_USER in its environment.
set -euo pipefail
top=$1
# shellcheck source=tests/services/own_run.sh
. "$(dirname "$0")/own_run.sh" start-secrets
ISC_USER=SOMEONE ISC_PASSWORD=inherited bash "$top/services/start.sh" --demo > "$run/start.out" 2>&1 ||
  { cat "$run/start.out" >&2; fail "start.sh --demo"; }

checked=0
for pidfile in "$run"/*.pid "$run"/publishers/*.pid; do
  [ -f "$pidfile" ] || continue
  leader=$(cat "$pidfile")
  [ -r "/proc/$leader/environ" ] || fail "cannot read the environment of $(basename "$pidfile" .pid) (pid $leader)"
  # Every process of the server's session: nginx's workers, a publisher's ffmpeg, and so on.
  for pid in $leader $(ps -o pid= -s "$leader" 2>/dev/null); do
    [ -r "/proc/$pid/environ" ] || continue
    if grep -q -E '^ISC_(PASSWORD|USER)=' <<< "$(tr '\0' '\n' < "/proc/$pid/environ")"; then
      fail "$(basename "$pidfile" .pid) (pid $pid, $(tr '\0' ' ' < "/proc/$pid/cmdline")) has the database login in its environment"
    fi
    checked=$((checked + 1))
  done
done
for name in firebird echo nginx ftp; do
  [ -f "$run/$name.pid" ] || fail "no $name server started"
done
[ "$checked" -ge 4 ] || fail "only $checked server processes found"
echo "start.sh keeps the database login from its servers: $checked processes checked, 0 failed"
