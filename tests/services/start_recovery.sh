#!/usr/bin/env bash
# services/start.sh on a run folder of its own: the database server killed, then stopped
# (SIGSTOP), then the echo server killed; each time start.sh must start it again, record the
# server's own pid, and the database must answer.
set -euo pipefail
top=$1
# shellcheck source=tests/services/own_run.sh
. "$(dirname "$0")/own_run.sh" start-recovery
start() { bash "$top/services/start.sh" > "$run/start.out" 2>&1 || { cat "$run/start.out" >&2; fail "start.sh: $1"; }; }
# The pid file names a live, running process with the expected command line.
expect_server() {
  local pid state
  pid=$(cat "$run/$1.pid")
  state=$(sed -e 's/^.*) //' "/proc/$pid/stat" | cut -d' ' -f1)
  [[ "$(tr '\0' ' ' < "/proc/$pid/cmdline")" =~ $2 ]] || fail "$1.pid ($pid) is not the server: $(tr '\0' ' ' < "/proc/$pid/cmdline")"
  case "$state" in R|S|D) ;; *) fail "$1 server $pid is in state $state" ;; esac
}
# The whole answer is read before it is searched: with pipefail, a grep -q that stops at the match
# could end isql with SIGPIPE while it still writes, and fail an answer that came.
database_answers() {
  local answer
  # shellcheck disable=SC1091
  . "$run/secrets"
  answer=$(echo "select 'answer' || 'ed' from rdb\$database;" |
    ISC_USER=$DB_USER ISC_PASSWORD=$DB_PASSWORD timeout 20 isql-fb -q "127.0.0.1/$TAVROLAN_DB_PORT:Corvella" 2>&1) || true
  grep -q answered <<< "$answer" || fail "the database does not answer after $1: $answer"
}
# shellcheck source=services/server_pid.sh
. "$top/services/server_pid.sh"
wait_gone() { for _ in $(seq 1 100); do process_ended "$1" && return 0; sleep 0.1; done; fail "pid $1 did not go"; }

start "first start"
expect_server firebird '^/usr/sbin/firebird'
database_answers "the first start"

pid=$(cat "$run/firebird.pid")
kill -KILL "$pid"
wait_gone "$pid"
start "after the database server was killed"
[ "$(cat "$run/firebird.pid")" != "$pid" ] || fail "the killed server's pid was kept"
expect_server firebird '^/usr/sbin/firebird'
database_answers "the kill"

pid=$(cat "$run/firebird.pid")
kill -STOP "$pid"
start "after the database server was stopped"
[ "$(cat "$run/firebird.pid")" != "$pid" ] || fail "the stopped server was taken as running"
expect_server firebird '^/usr/sbin/firebird'
database_answers "the stop"

pid=$(cat "$run/echo.pid")
kill -KILL "$pid"
wait_gone "$pid"
start "after the echo server was killed"
expect_server echo 'echo_server\.py'

# Left running: started again is nothing new.
pid=$(cat "$run/firebird.pid")
start "with everything running"
grep -q "Firebird already running (pid $pid)" "$run/start.out" || fail "a running server was not left alone"
echo "start.sh recovery: 1 passed, 0 failed"
