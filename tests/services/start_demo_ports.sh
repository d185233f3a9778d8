#!/usr/bin/env bash
# services/web_server.sh started on its own in a fresh run folder, then services/start.sh --demo
# on ports of its own: start.sh must still make its database logins, and the demo rows must name
# the web, streaming and FTP servers by the ports it was given.
set -euo pipefail
top=$1
# shellcheck source=tests/services/own_run.sh
. "$(dirname "$0")/own_run.sh" start-demo
bash "$top/services/web_server.sh" "$run" > "$run/web.out" 2>&1 || { cat "$run/web.out" >&2; fail "web_server.sh"; }
bash "$top/services/start.sh" --demo > "$run/start.out" 2>&1 || { cat "$run/start.out" >&2; fail "start.sh after web_server.sh"; }

# shellcheck disable=SC1091
. "$run/secrets"
query() {
  echo "$1" | ISC_USER=$DB_USER ISC_PASSWORD=$DB_PASSWORD timeout 20 isql-fb -q "127.0.0.1/$TAVROLAN_DB_PORT:Corvella"
}
blocks=$(query "select Block || ':' || Media_Port || ':' || coalesce(FTP_Port, 0) || ':' || coalesce(URL_Streams, '') from wBlocks order by Block;")
grep -q "1:${ports[4]}:${ports[8]}:http://127.0.0.1:${ports[2]}/streams" <<< "$blocks" || fail "block 1 names other ports: $blocks"
grep -q "2:${ports[5]}:" <<< "$blocks" || fail "block 2 names another port: $blocks"
grep -q "3:${ports[6]}:" <<< "$blocks" || fail "block 3 names another port: $blocks"
pictures=$(query "select BANNER_URL from wEvents where BANNER_URL is not null;")
grep -q "127.0.0.1:${ports[2]}/pictures/" <<< "$pictures" || fail "no event picture on the web server's port: $pictures"
if grep -E -q '127\.0\.0\.1:(8080|8443|1935|1936|1937)/' <<< "$pictures"; then fail "an event picture names a default port"; fi
echo "start.sh demo on other ports: 1 passed, 0 failed"
