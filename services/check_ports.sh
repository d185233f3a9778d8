#!/usr/bin/env bash
# Checks, before anything is built or started, that every loopback port services/start.sh will use
# is free or held by this run folder's own server (start.sh leaves that one running). For each
# port that is not, names the variable that moves it. Changes nothing.
# Usage: services/check_ports.sh   (reads TAVROLAN_RUN and the TAVROLAN_*_PORT(S) variables, with
# the defaults of start.sh). Exit status 0 when every port can be used, 1 otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
run=${TAVROLAN_RUN:-$top/.run}

# variable, default, pid file of the server of this folder that listens there, its command line
checks=(
  "TAVROLAN_DB_PORT|3060|firebird.pid|^(/usr/sbin/firebird( |$)|runuser )"
  "TAVROLAN_ECHO_PORT|7|echo.pid|echo_server\.py"
  "TAVROLAN_HTTP_PORT|8080|nginx.pid|^nginx: master process"
  "TAVROLAN_HTTPS_PORT|8443|nginx.pid|^nginx: master process"
  "TAVROLAN_RTMP_PORTS|1935 1936 1937|nginx.pid|^nginx: master process"
  "TAVROLAN_RECORDING_PORT|8086|nginx.pid|^nginx: master process"
  "TAVROLAN_FTP_PORT|2121|ftp.pid|pyftpdlib"
)

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Whether the pid file names a live process of ours with that command line (read only: start.sh
# itself ends a stopped one and starts it again).
own_server() {  # PIDFILE PATTERN
  local pid cmdline
  pid=$(cat "$run/$1" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  cmdline=$(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline") || return 1
  [ -n "$cmdline" ] && [[ "$cmdline" =~ $2 ]]
}

problems=()
declare -A owner=()
for check in "${checks[@]}"; do
  IFS='|' read -r variable default pidfile pattern <<< "$check"
  value=${!variable:-$default}
  read -r -a ports <<< "$value"
  if [ "$variable" = TAVROLAN_RTMP_PORTS ] && [ ${#ports[@]} -ne 3 ]; then
    problems+=("$variable=\"$value\" must name three ports, one per demo server block")
    continue
  fi
  for port in "${ports[@]}"; do
    if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
      problems+=("$variable=\"$value\": \"$port\" is not a port number")
      continue
    fi
    if [ -n "${owner[$port]:-}" ]; then
      problems+=("port $port is given to both ${owner[$port]} and $variable: set one of them to another port")
      continue
    fi
    owner[$port]=$variable
    if port_open "$port" && ! own_server "$pidfile" "$pattern"; then
      if [ ${#ports[@]} -gt 1 ]; then
        problems+=("port $port is taken by another program: set $variable (now \"$value\") to ${#ports[@]} free ports")
      else
        problems+=("port $port is taken by another program: set $variable to a free port")
      fi
    fi
  done
done

if [ ${#problems[@]} -gt 0 ]; then
  for problem in "${problems[@]}"; do echo "$problem" >&2; done
  echo "For example: TAVROLAN_HTTP_PORT=18080 bash scripts/demo.sh (see README, local servers)." >&2
  exit 1
fi
echo "every port can be used"
