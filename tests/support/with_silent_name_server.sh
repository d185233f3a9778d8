#!/usr/bin/env bash
# Runs a command in a mount namespace of its own whose /etc/resolv.conf names a name server that
# never answers ("options timeout:10 attempts:2", as on a laptop whose name server went quiet).
# The machine's own resolv.conf is untouched. Inside, TAVROLAN_SILENT_NAME_SERVER=1 is set.
# Exits 77 (a skipped test) where a mount namespace cannot be had (not root).
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${TAVROLAN_SILENT_NAME_SERVER:-}" != 1 ]; then
  if ! unshare -m --propagation private true 2>/dev/null; then
    echo "no private mount namespace here (needs root): skipped"
    exit 77
  fi
  exec unshare -m --propagation private env TAVROLAN_SILENT_NAME_SERVER=1 "$0" "$@"
fi
folder=$(mktemp -d)
# A loopback address of this run's own, so runs side by side do not share a server.
address=127.53.$(( $$ % 250 + 1 )).$(( RANDOM % 250 + 1 ))
python3 "$here/silent_name_server.py" "$address" 600 > "$folder/ready" &
server=$!
for _ in $(seq 100); do
  grep -q ready "$folder/ready" 2>/dev/null && break
  sleep 0.1
done
if ! grep -q ready "$folder/ready" 2>/dev/null; then
  echo "the silent name server did not start on $address"
  kill "$server" 2>/dev/null
  rm -rf "$folder"
  exit 1
fi
printf 'nameserver %s\noptions timeout:10 attempts:2\n' "$address" > "$folder/resolv.conf"
mount --bind "$folder/resolv.conf" /etc/resolv.conf || { kill "$server"; rm -rf "$folder"; exit 1; }
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$folder"
exit $status
