#!/usr/bin/env bash
# Starts the local servers of Tavrolan on loopback: the Firebird service database
# (127.0.0.1:3060, alias Corvella), the TCP echo service (port 7) and the web server of the
# event pictures and archive lists (nginx, HTTP 8080 and HTTPS 8443, with the RTMP streaming server
# of the video screens on 1935, 1936 and 1937: live applications PP_User and Phone, on-demand
# application vod, and the recording control on 8086) and the anonymous read-only FTP server of the
# updates (pyftpdlib, port 2121, serving $run/ftp with its updates folder). With --demo also the
# demo's archive files and live publishers.
# Usage: services/start.sh [--demo]
# Idempotent: a server already running from this folder is left running; one whose pid file
# names a process that is gone, a zombie, stopped or another program is started again.
# Ports: TAVROLAN_DB_PORT (3060), TAVROLAN_ECHO_PORT (7), TAVROLAN_HTTP_PORT (8080),
# TAVROLAN_HTTPS_PORT (8443), TAVROLAN_RTMP_PORTS ("1935 1936 1937"), TAVROLAN_RECORDING_PORT
# (8086), TAVROLAN_FTP_PORT (2121).
# The last line of output is the path of the installation-settings file.
set -euo pipefail
# The owner's login goes only to the commands that need it (owner_login below), never into the
# environment the servers inherit; nor does a login the caller happened to have.
unset ISC_USER ISC_PASSWORD

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
run=${TAVROLAN_RUN:-$top/.run}
demo=0
[ "${1:-}" = "--demo" ] && demo=1
# shellcheck source=services/server_pid.sh
. "$here/server_pid.sh"
FB_PATTERN='^/usr/sbin/firebird( |$)'

FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
FB_PORT=${TAVROLAN_DB_PORT:-3060}
ECHO_PORT=${TAVROLAN_ECHO_PORT:-7}
HTTP_PORT=${TAVROLAN_HTTP_PORT:-8080}
HTTPS_PORT=${TAVROLAN_HTTPS_PORT:-8443}
RTMP_PORTS=${TAVROLAN_RTMP_PORTS:-1935 1936 1937}
RECORDING_PORT=${TAVROLAN_RECORDING_PORT:-8086}
FTP_PORT=${TAVROLAN_FTP_PORT:-2121}
mkdir -p "$run"
chmod 0755 "$run"

# --- Firebird: our own instance with its own root, lock folder and security database ----------
fbroot=$run/firebird
mkdir -p "$fbroot" "$run/data" "$run/lock" "$run/tmp"
for item in intl lib plugins UDF firebird.msg; do
  ln -sfn "$FB_LIB/$item" "$fbroot/$item"
done
cat > "$fbroot/firebird.conf" <<CONF
RemoteServicePort = $FB_PORT
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $run/data/security3.fdb
DatabaseAccess = Restrict $run/data
UdfAccess = None
WireCrypt = Required
AuthServer = Srp256, Srp
UserManager = Srp
TempDirectories = $run/tmp
CONF
cat > "$fbroot/databases.conf" <<CONF
Corvella = $run/data/corvella.fdb
security.db = $run/data/security3.fdb
CONF
cp /etc/firebird/3.0/plugins.conf "$fbroot/plugins.conf"
cp /etc/firebird/3.0/fbintl.conf "$fbroot/fbintl.conf" 2>/dev/null || true

export FIREBIRD=$fbroot FIREBIRD_LOCK=$run/lock FIREBIRD_TMP=$run/tmp

if id firebird >/dev/null 2>&1; then fbuser=firebird; else fbuser=root; fi
chown -R "$fbuser" "$run/data" "$run/lock" "$run/tmp" 2>/dev/null || true

# Two logins, made once per set-up and never kept in the repository: the owner of the service
# databases (DB_USER, for db/create.sh and the tests' fresh databases) and the client's login
# (CLIENT_USER), which reads and writes the service data and may create or drop nothing.
secrets=$run/secrets
# The file may hold only what services/web_server.sh, started on its own before, wrote there.
if ! grep -q '^DB_USER=' "$secrets" 2>/dev/null; then
  umask 077
  pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  printf 'DB_USER=TAVROLAN\nDB_PASSWORD=%s\n' "$pw" >> "$secrets"
  umask 022
fi
# shellcheck disable=SC1090
. "$secrets"

if [ ! -f "$run/data/security3.fdb" ]; then
  cp /var/lib/firebird/3.0/system/security3.fdb "$run/data/security3.fdb"
  chown "$fbuser" "$run/data/security3.fdb" 2>/dev/null || true
  # Embedded access to the fresh security database: create the program's user.
  isql-fb -q -user SYSDBA "$run/data/security3.fdb" <<SQL
CREATE USER $DB_USER PASSWORD '$DB_PASSWORD' USING PLUGIN Srp;
COMMIT;
GRANT CREATE DATABASE TO USER $DB_USER;
COMMIT;
SQL
fi
if [ -z "${CLIENT_USER:-}" ]; then
  umask 077
  pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  printf 'CLIENT_USER=TAVROLAN_CLIENT\nCLIENT_PASSWORD=%s\n' "$pw" >> "$secrets"
  umask 022
  # shellcheck disable=SC1090
  . "$secrets"
fi
# Pid files written before held the runuser wrapper's pid: its server child is the one to watch.
if [ -f "$run/firebird.pid" ]; then
  wrapper=$(cat "$run/firebird.pid")
  if [[ "$(tr '\0' ' ' 2>/dev/null < "/proc/$wrapper/cmdline")" =~ ^runuser ]]; then
    child=$(pgrep -P "$wrapper" -x firebird | head -n 1 || true)
    if [ -n "$child" ] && [ -n "$(tr -d '\0' 2>/dev/null < "/proc/$child/cmdline")" ]; then
      echo "$child" > "$run/firebird.pid"
    else
      kill -KILL "$wrapper" 2>/dev/null || true  # a wrapper left with a dead server
      rm -f "$run/firebird.pid"
    fi
  fi
fi

if [ ! -f "$run/data/client-user" ] || [ ! -f "$run/data/own-passwords-fixed" ]; then
  # The security database is changed through embedded access: our own server must not hold it.
  if server_running "$run/firebird.pid" "$FB_PATTERN"; then
    pid=$(cat "$run/firebird.pid")
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$run/firebird.pid"
    echo "Firebird stopped to set up the client's login"
  fi
  if [ ! -f "$run/data/client-user" ]; then
    isql-fb -q -user SYSDBA "$run/data/security3.fdb" <<SQL
CREATE OR ALTER USER $CLIENT_USER PASSWORD '$CLIENT_PASSWORD' USING PLUGIN Srp;
COMMIT;
SQL
    touch "$run/data/client-user"
  fi
  # Every installation carries the client's login: whoever holds one must not change its
  # password (ALTER CURRENT USER) and lock every other installation out. Only an administrator
  # (SYSDBA, through embedded access as here) sets passwords.
  isql-fb -q -user SYSDBA "$run/data/security3.fdb" <<SQL
REVOKE UPDATE (PLG\$SALT, PLG\$VERIFIER) ON PLG\$SRP_VIEW FROM PUBLIC;
COMMIT;
SQL
  touch "$run/data/own-passwords-fixed"
fi

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if server_running "$run/firebird.pid" "$FB_PATTERN"; then
  echo "Firebird already running (pid $(cat "$run/firebird.pid"))"
else
  if port_open "$FB_PORT"; then
    echo "port $FB_PORT is taken by another program" >&2
    exit 1
  fi
  # One socket per attachment: a crowd of viewers needs more open files than the usual soft limit
  # of 1024, so the server gets all the hard limit allows.
  ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
  # Each of setsid, setpriv and env runs the next in its own process, so $! is the server's pid.
  if [ "$fbuser" = firebird ]; then
    setsid setpriv --reuid=firebird --regid=firebird --init-groups -- \
      env FIREBIRD="$FIREBIRD" FIREBIRD_LOCK="$FIREBIRD_LOCK" FIREBIRD_TMP="$FIREBIRD_TMP" \
      /usr/sbin/firebird > "$run/firebird.log" 2>&1 < /dev/null &
  else
    setsid /usr/sbin/firebird > "$run/firebird.log" 2>&1 < /dev/null &
  fi
  echo $! > "$run/firebird.pid"
  for _ in $(seq 1 100); do port_open "$FB_PORT" && break; sleep 0.1; done
  port_open "$FB_PORT" || { echo "Firebird did not start; see $run/firebird.log" >&2; exit 1; }
  echo "Firebird started on 127.0.0.1:$FB_PORT"
fi

# --- the service database ----------------------------------------------------------------------
owner_login() { ISC_USER=$DB_USER ISC_PASSWORD=$DB_PASSWORD "$@"; }
if [ ! -f "$run/data/corvella.fdb" ]; then
  owner_login "$top/db/create.sh" "127.0.0.1/$FB_PORT:Corvella" > /dev/null
  echo "service database Corvella created"
fi
# The database's own code (procedures, money rules, the rounds' change counter the standings read
# first, row security) is brought up to date in a database made before: each script may run again, and the
# database keeps the digest of the scripts it last ran as its description, so they run only
# when one changed.
code_digest=$(cat "$top/db/procedures.sql" "$top/db/rules.sql" "$top/db/round_changes.sql" \
  "$top/db/row_security.sql" | sha256sum | cut -c1-64)
code_current=$(echo "SELECT COUNT(*) FROM RDB\$DATABASE WHERE CAST(RDB\$DESCRIPTION AS VARCHAR(80)) = 'db code $code_digest';" |
  owner_login isql-fb -q "127.0.0.1/$FB_PORT:Corvella" | tr -dc '0-9')
if [ "$code_current" != 1 ]; then
  for script in procedures.sql rules.sql round_changes.sql row_security.sql; do
    owner_login isql-fb -q -bail "127.0.0.1/$FB_PORT:Corvella" -i "$top/db/$script" > /dev/null
  done
  echo "COMMENT ON DATABASE IS 'db code $code_digest'; COMMIT;" |
    owner_login isql-fb -q -bail "127.0.0.1/$FB_PORT:Corvella" > /dev/null
  echo "procedures, money rules, round change counter and row security of the service database brought up to date"
fi
# Every start, so that a table added since is covered too (granting again changes nothing).
owner_login "$top/db/grant-client.sh" "127.0.0.1/$FB_PORT:Corvella" "$CLIENT_USER" > /dev/null
if [ "$demo" = 1 ] && [ ! -f "$run/demo-loaded" ]; then
  # The demo rows name the servers by their default ports: they point to the ports chosen here.
  read -r rtmp1 rtmp2 rtmp3 <<< "$RTMP_PORTS"
  sed -e "s#127\.0\.0\.1:8080#127.0.0.1:$HTTP_PORT#g" -e "s#127\.0\.0\.1:8443#127.0.0.1:$HTTPS_PORT#g" \
      -e "s#127\.0\.0\.1:1935#127.0.0.1:$rtmp1#g" -e "s#127\.0\.0\.1:1936#127.0.0.1:$rtmp2#g" \
      -e "s#127\.0\.0\.1:1937#127.0.0.1:$rtmp3#g" \
      -e "s#'127\.0\.0\.1', 1935,#'127.0.0.1', $rtmp1,#" -e "s#'127\.0\.0\.1', 1936,#'127.0.0.1', $rtmp2,#" \
      -e "s#'127\.0\.0\.1', 1937,#'127.0.0.1', $rtmp3,#" -e "s#'127\.0\.0\.1', 2121,#'127.0.0.1', $FTP_PORT,#" \
      "$top/db/demo.sql" | owner_login isql-fb -q -bail "127.0.0.1/$FB_PORT:Corvella" > /dev/null
  touch "$run/demo-loaded"
  echo "demo data loaded"
fi
if [ "$demo" = 1 ]; then
  # Demo data loaded before the updater was published under its own name.
  echo "UPDATE wVersion SET fSource = 'KXUpdate9.zip', fDest = 'KXUpdate9' WHERE App = 'TVRapp' AND fSource = 'tavrolan-updater'; COMMIT;" |
    owner_login isql-fb -q -bail "127.0.0.1/$FB_PORT:Corvella" > /dev/null
fi

# --- echo service on port 7 --------------------------------------------------------------------
if server_running "$run/echo.pid" 'echo_server\.py'; then
  echo "echo service already running (pid $(cat "$run/echo.pid"))"
else
  setsid python3 "$here/echo_server.py" 127.0.0.1 "$ECHO_PORT" > "$run/echo.log" 2>&1 < /dev/null &
  echo $! > "$run/echo.pid"
  for _ in $(seq 1 50); do port_open "$ECHO_PORT" && break; sleep 0.1; done
  port_open "$ECHO_PORT" || { echo "echo service did not start; see $run/echo.log" >&2; exit 1; }
  echo "echo service started on 127.0.0.1:$ECHO_PORT"
fi

# --- web server: the event pictures over HTTP and HTTPS (nginx) -------------------------------
TAVROLAN_HTTP_PORT=$HTTP_PORT TAVROLAN_HTTPS_PORT=$HTTPS_PORT TAVROLAN_RTMP_PORTS=$RTMP_PORTS \
  TAVROLAN_RECORDING_PORT=$RECORDING_PORT bash "$here/web_server.sh" "$run"
# The recording-control login the web server script made.
# shellcheck disable=SC1090
. "$secrets"
if [ "$demo" = 1 ]; then
  bash "$here/demo_media.sh" "$run"
  echo "demo archives in $run/media/vod, their lists in $run/media/lists"
  TAVROLAN_RTMP_PORTS=$RTMP_PORTS bash "$here/demo_publishers.sh" "$run"
fi

# --- FTP server of the updates: anonymous, read-only, loopback only (pyftpdlib) ----------------
mkdir -p "$run/ftp/updates"
if server_running "$run/ftp.pid" 'pyftpdlib'; then
  echo "FTP server already running (pid $(cat "$run/ftp.pid"))"
else
  if port_open "$FTP_PORT"; then
    echo "port $FTP_PORT is taken by another program" >&2
    exit 1
  fi
  # The Debian package lives in the system interpreter, whatever python3 is first on PATH.
  setsid /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$FTP_PORT" -d "$run/ftp" > "$run/ftp.log" 2>&1 < /dev/null &
  echo $! > "$run/ftp.pid"
  for _ in $(seq 1 50); do port_open "$FTP_PORT" && break; sleep 0.1; done
  port_open "$FTP_PORT" || { echo "FTP server did not start; see $run/ftp.log" >&2; exit 1; }
  echo "FTP server started on 127.0.0.1:$FTP_PORT"
fi

# --- demo release: the signed updater on the FTP server ---------------------------------------
# The demo's key pair is made once; only the demo trusts it.
signing_keys=
if [ "$demo" = 1 ]; then
  sign=$run/signing
  mkdir -p "$sign"
  chmod 0700 "$sign"
  if [ ! -f "$sign/demo-release.key" ]; then
    openssl genpkey -algorithm ed25519 -out "$sign/demo-release.key" 2> /dev/null
    openssl pkey -in "$sign/demo-release.key" -pubout -out "$sign/demo-release.pub"
  fi
  # The built updater, signed and compressed as the demo's wVersion row names it.
  bash "$top/scripts/publish-updater.sh" "$sign/demo-release.key" "$sign/demo-release.pub" \
    "$run/ftp/updates" "${TAVROLAN_BUILD:-$top/build}/updater/KXUpdate9" > /dev/null
  echo "demo updater KXUpdate9.zip published in $run/ftp/updates"
  # The client release (scripts/demo.sh builds it as version 100130), when built and newer.
  release_client=${TAVROLAN_RELEASE_BUILD:-$top/build/release}/client/Tavrolan
  if [ -x "$release_client" ] && [ "$release_client" -nt "$run/ftp/updates/tavrolan.zip" ]; then
    rows=$(bash "$top/scripts/make-release.sh" "$sign/demo-release.key" "$sign/demo-release.pub" \
             "$run/ftp/updates" TVRapp 100130 "$release_client:tavrolan.zip:tavrolan")
    printf "DELETE FROM wVersionDet WHERE App = 'TVRapp';\n%s\nCOMMIT;\n" "$rows" |
      owner_login isql-fb -q -bail "127.0.0.1/$FB_PORT:Corvella" > /dev/null
    echo "demo client release 100130 published in $run/ftp/updates"
  fi
  signing_keys=$sign/demo-release.pub
fi

# --- installation settings for the programs ----------------------------------------------------
conf=$run/tavrolan.conf
umask 077
cat > "$conf" <<CONF
[Database]
Host=127.0.0.1
Port=$FB_PORT
Alias=Corvella
User=$CLIENT_USER
Password=$CLIENT_PASSWORD

[Echo]
Host=127.0.0.1
Port=$ECHO_PORT

[Web]
CAFile=$run/web-ca/ca.crt
PicturesURL=http://127.0.0.1:$HTTP_PORT/pictures
SecurePicturesURL=https://127.0.0.1:$HTTPS_PORT/pictures
ArchiveListURL=http://127.0.0.1:$HTTP_PORT

; The streaming server's recording control (its host is the server block's Media_Host).
[Recording]
Port=$RECORDING_PORT
User=$RECORDING_USER
Password=$RECORDING_PASSWORD

; A note for tests and tools, read by no program: the streaming server (nginx-rtmp) on loopback.
; RTMP on every port below (PP_User and Phone live, vod from VodFolder); archive lists are
; ListsFolder/<prodid>/<event>/<rnd>; Phone's recordings land in RecordingsFolder.
[Streaming]
RtmpPorts=$RTMP_PORTS
StatURL=http://127.0.0.1:$HTTP_PORT/rtmp_stat
VodFolder=$run/media/vod
ListsFolder=$run/media/lists
RecordingsFolder=$run/media/recordings
AccessLog=$run/nginx/logs/access.log

; The update server (demo block 1 of wBlocks points here); put releases in $run/ftp/updates.
[Ftp]
Host=127.0.0.1
Port=$FTP_PORT
UpdatesFolder=$run/ftp/updates
CONF
if [ -n "$signing_keys" ]; then
  printf '\n[Signing]\nTrustedKeys=%s\n' "$signing_keys" >> "$conf"
  # The demo's installed application (scripts/demo.sh) is what the updater brings up to date.
  printf '\n[Updater]\nAppFolder=%s\n' "$run/app" >> "$conf"
fi
umask 022
echo "$conf"
