#!/usr/bin/env bash
# scripts/demo.sh waits for the updater its client started, by its process id: another
# installation's updater, running all along, neither keeps it waiting nor makes it start the
# client again.
set -euo pipefail
top=$1
# shellcheck source=tests/services/own_run.sh
. "$(dirname "$0")/own_run.sh" demo-updater
# shellcheck source=tests/services/demo_tree.sh
. "$(dirname "$0")/demo_tree.sh"

# Another installation's updater: a program of that name elsewhere, running for two minutes.
mkdir -p "$run/other"
printf '#!/bin/sh\nsleep 120\n' > "$run/other/KXUpdate9"
chmod +x "$run/other/KXUpdate9"
# In a session of its own, holding none of the test's outputs: it is ended with its sleep.
setsid "$run/other/KXUpdate9" < /dev/null > /dev/null 2>&1 &
other=$!
trap 'kill -- "-$other" 2>/dev/null || true; cleanup' EXIT

# The demo's client: with the mark "update" it starts its updater (three seconds long, in a
# process group of its own as the client starts it) and ends at once, as the real one does.
mkdir -p "$run/own"
printf '#!/bin/sh\nsleep 3\necho ended >> "%s"\n' "$run/updater-ended" > "$run/own/KXUpdate9"
chmod +x "$run/own/KXUpdate9"
cat > "$tree/build/client/Tavrolan" <<CLIENT
#!/bin/sh
echo "client started" >> "$calls"
[ -f "$run/updater-ended" ] && echo "client after the updater" >> "$calls"
if [ -f "$run/update" ]; then
  rm -f "$run/update"
  setsid "$run/own/KXUpdate9" TVRapp 100129 < /dev/null > /dev/null 2>&1 &
  # The real client's start returns once the updater runs (posix_spawn): so does this one's.
  for _ in \$(seq 500); do
    [ "\$(cat /proc/\$!/comm 2>/dev/null)" = KXUpdate9 ] && break
    sleep 0.01
  done
fi
exit 0
CLIENT
chmod +x "$tree/build/client/Tavrolan"

passed=0
# case, whether the client starts its updater
for case in "no update" "update"; do
  : > "$calls"
  rm -rf "$run/tree/.run/app" "$run/updater-ended"
  [ "$case" = update ] && touch "$run/update"
  status=0
  timeout 60 bash "$tree/scripts/demo.sh" > "$run/demo.out" 2>&1 || status=$?
  [ "$status" != 124 ] || { cat "$run/demo.out"; fail "$case: demo.sh still waits after a minute"; }
  [ "$status" = 0 ] || { cat "$run/demo.out"; fail "$case: demo.sh failed ($status)"; }
  kill -0 "$other" 2>/dev/null || fail "$case: the other installation's updater was ended"
  if [ "$case" = update ]; then
    [ -f "$run/updater-ended" ] || fail "update: demo.sh did not wait for its updater"
    grep -q "client after the updater" "$calls" || fail "update: the installed client was not started again"
    grep -q "== waiting for the updater (pid [0-9]*) to end" "$run/demo.out" ||
      fail "update: the updater's process id is not named"
  else
    [ "$(grep -c "client started" "$calls")" = 1 ] || fail "no update: the client was started again"
    if grep -q "waiting for the updater" "$run/demo.out"; then fail "no update: demo.sh waited for an updater"; fi
  fi
  passed=$((passed + 1))
done
echo "demo.sh and its updater: $passed passed, 0 failed"
