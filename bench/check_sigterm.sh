#!/usr/bin/env bash
# SIGTERM ends a benchmark and the programs it started: bench_crowd (whose database client
# library takes SIGTERM for itself) is stopped while its viewer processes run, and must end
# within 10 s with 143, none of its viewer processes left. Needs the local servers.
# Usage: check_sigterm.sh BENCH_CROWD
set -uo pipefail
crowd=${1:?usage: check_sigterm.sh BENCH_CROWD}
"$crowd" --short --no-costs --seconds 120 --kinds counted 40 > /dev/null 2>&1 &
pid=$!
children() { ps -o pid= --ppid "$pid" 2> /dev/null | tr -d ' '; }
started=''
for _ in $(seq 1 600); do
  started=$(children)
  [ -n "$started" ] && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if [ -z "$started" ]; then
  echo "FAILED: bench_crowd started no viewer process"
  kill -KILL "$pid" 2> /dev/null
  exit 1
fi
sleep 1
kill -TERM "$pid"
ended=0
for _ in $(seq 1 100); do
  kill -0 "$pid" 2> /dev/null || { ended=1; break; }
  sleep 0.1
done
status=0
if [ "$ended" = 0 ]; then
  echo "FAILED: bench_crowd still runs 10 s after SIGTERM"
  kill -KILL "$pid" $started 2> /dev/null
  wait "$pid"
  exit 1
fi
wait "$pid"
code=$?
[ "$code" = 143 ] || { echo "FAILED: bench_crowd ended with $code, not 143"; status=1; }
# A process that ended but whose status nobody took yet (state Z) has ended.
running() { local state; state=$(ps -o stat= -p "$1" 2> /dev/null) && [[ "$state" != Z* ]]; }
sleep 0.5
for child in $started; do
  if running "$child"; then
    echo "FAILED: viewer process $child outlived bench_crowd"
    kill -KILL "$child" 2> /dev/null
    status=1
  fi
done
[ "$status" = 0 ] && echo "bench_crowd and its $(echo $started | wc -w) viewer processes ended on SIGTERM"
exit $status
