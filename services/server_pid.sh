# Sourced by the service scripts: whether the server a pid file names is really running.
# A pid file can outlive its server: the pid may be gone, a zombie, stopped (SIGSTOP, a suspended
# job) or reused by another program. Only a live process whose command line matches is running.

# process_ended PID: 0 when PID is reaped or a zombie. A killed process gives up its memory, and with
# it its command line, before it closes its files and its listening socket: an empty command line
# does not yet mean that its port and its files are free.
process_ended() {
  local state
  state=$(sed -e 's/^.*) //' 2>/dev/null "/proc/$1/stat" | cut -d' ' -f1)
  [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}

# server_running PIDFILE PATTERN: 0 when the pid in PIDFILE is alive, not stopped and its command
# line matches the extended regular expression PATTERN. Otherwise the pid file is removed, a
# stopped or zombie server of ours is ended (so its port comes free), and 1 is returned.
server_running() {
  local pidfile=$1 pattern=$2 pid state cmdline
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile" 2>/dev/null)
  if ! [[ "$pid" =~ ^[0-9]+$ ]] || [ ! -r "/proc/$pid/stat" ]; then
    rm -f "$pidfile"
    return 1
  fi
  # The state follows the command name in parentheses, which may itself hold blanks.
  state=$(sed -e 's/^.*) //' 2>/dev/null "/proc/$pid/stat" | cut -d' ' -f1)
  cmdline=$(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline")
  if [ -z "$cmdline" ] || ! [[ "$cmdline" =~ $pattern ]]; then
    # Gone meanwhile, a zombie (no command line), or another program that got the pid.
    rm -f "$pidfile"
    return 1
  fi
  case "$state" in
    T|t)
      kill -KILL "$pid" 2>/dev/null
      kill -CONT "$pid" 2>/dev/null
      for _ in $(seq 1 50); do process_ended "$pid" && break; sleep 0.1; done
      echo "a stopped server (pid $pid) was ended"
      rm -f "$pidfile"
      return 1
      ;;
    Z|X)
      rm -f "$pidfile"
      return 1
      ;;
  esac
  return 0
}
