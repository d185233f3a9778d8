#!/usr/bin/env bash
# A Firebird server of a test's own (the tests that stop and resume their server use it, never the
# shared one): its own root, lock folder, security database and port.
# Usage: own_firebird.sh start FOLDER PORT   (prints the server's pid; FOLDER/secrets holds the
#                                             login, FOLDER/data the databases)
#        own_firebird.sh stop FOLDER         (kills the server, resuming it first, and removes FOLDER)
set -euo pipefail
FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
cmd=$1 dir=$2

if [ "$cmd" = stop ]; then
  if [ -f "$dir/firebird.pid" ]; then
    pid=$(cat "$dir/firebird.pid")
    kill -CONT "$pid" 2>/dev/null || true
    kill -KILL "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$dir"
  exit 0
fi

port=$3
mkdir -p "$dir/root" "$dir/data" "$dir/lock" "$dir/tmp"
for item in intl lib plugins UDF firebird.msg; do ln -sfn "$FB_LIB/$item" "$dir/root/$item"; done
cp /etc/firebird/3.0/plugins.conf "$dir/root/plugins.conf"
cat > "$dir/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/data/security3.fdb
DatabaseAccess = Restrict $dir/data
UdfAccess = None
WireCrypt = Enabled
AuthServer = Srp256, Srp
UserManager = Srp
TempDirectories = $dir/tmp
CONF
export FIREBIRD=$dir/root FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir/tmp
if [ ! -f "$dir/secrets" ]; then
  pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
  cp /var/lib/firebird/3.0/system/security3.fdb "$dir/data/security3.fdb"
  isql-fb -q -user SYSDBA "$dir/data/security3.fdb" > /dev/null <<SQL
CREATE USER STALLTEST PASSWORD '$pw' USING PLUGIN Srp;
COMMIT;
GRANT CREATE DATABASE TO USER STALLTEST;
COMMIT;
SQL
  printf 'USER=STALLTEST\nPASSWORD=%s\n' "$pw" > "$dir/secrets"
fi
# Started directly, so that the recorded pid is the server's own.
setsid /usr/sbin/firebird > "$dir/firebird.log" 2>&1 < /dev/null &
echo $! > "$dir/firebird.pid"
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "Firebird did not start" >&2; exit 1; }
cat "$dir/firebird.pid"
