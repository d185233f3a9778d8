#!/usr/bin/env bash
# The local web server: nginx on loopback serving the demo event pictures over HTTP and HTTPS,
# the archive lists (/dir_list.php), and the streaming server of the video screens: RTMP with the
# live applications PP_User and Phone and the on-demand application vod, plus the recording
# control of Phone's own streams on its own HTTP port behind a login.
# Called by start.sh with the run folder; the ports come from TAVROLAN_HTTP_PORT (8080),
# TAVROLAN_HTTPS_PORT (8443), TAVROLAN_RTMP_PORTS ("1935 1936 1937", one per demo server block)
# and TAVROLAN_RECORDING_PORT (8086). Made once: a test CA with a server certificate for 127.0.0.1
# and localhost, the pictures, the recording-control login (in the run folder's secrets).
# Idempotent: a running nginx of this folder is left running.
set -euo pipefail

run=$1
HTTP_PORT=${TAVROLAN_HTTP_PORT:-8080}
HTTPS_PORT=${TAVROLAN_HTTPS_PORT:-8443}
read -r -a RTMP_PORTS <<< "${TAVROLAN_RTMP_PORTS:-1935 1936 1937}"
RECORDING_PORT=${TAVROLAN_RECORDING_PORT:-8086}
RTMP_MODULE=/usr/lib/nginx/modules/ngx_rtmp_module.so
web=$run/nginx
www=$run/www
ca=$run/web-ca
media=$run/media
mkdir -p "$web/logs" "$web/temp" "$www/pictures" "$ca" "$media/vod" "$media/lists" "$media/recordings"
chmod 0755 "$media" "$media/vod" "$media/lists"

# The workers of an nginx started by root run as nobody: they write the recordings and read the
# recording login's hashes, nothing else of the run folder is theirs.
worker_user=
if [ "$(id -u)" -eq 0 ]; then
  worker_user="user nobody nogroup;"
  chown nobody:nogroup "$media/recordings"
fi
chmod 0755 "$media/recordings"

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# --- test CA and server certificate --------------------------------------------------------------
if [ ! -f "$ca/server.crt" ]; then
  (
    umask 077
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "/CN=Tavrolan Test CA" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
      -keyout "$ca/ca.key" -out "$ca/ca.crt" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=127.0.0.1" \
      -keyout "$ca/server.key" -out "$ca/server.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
      > "$ca/server.ext"
    openssl x509 -req -sha256 -days 3650 -in "$ca/server.csr" -CA "$ca/ca.crt" -CAkey "$ca/ca.key" \
      -CAcreateserial -extfile "$ca/server.ext" -out "$ca/server.crt" 2>/dev/null
  )
  chmod 0644 "$ca/ca.crt" "$ca/server.crt"
  chmod 0755 "$ca"
  echo "test CA made in $ca"
fi

# --- demo pictures: PNG and JPEG, made once --------------------------------------------------------
# One ffmpeg run makes every missing picture: on a busy machine fifteen runs took over a minute,
# most of it starting ffmpeg. The pictures are the same bytes as one run each.
if [ ! -s "$www/pictures/101.png" ]; then
  colours=(0x8c2d04:0xfdae6b 0x08306b:0x6baed6 0x00441b:0x74c476 0x3f007d:0x9e9ac8 0x67000d:0xfb6a4a
           0x252525:0xbdbdbd 0x7f2704:0xfdd0a2 0x023858:0x74a9cf 0x4d004b:0xf768a1 0x004529:0xd9f0a3
           0x662506:0xfec44f 0x081d58:0x41b6c4)
  names=() sources=()
  for n in $(seq 1 12); do
    c=${colours[$((n - 1))]}
    ext=png
    [ $((n % 3)) = 0 ] && ext=jpg  # every third picture is a JPEG
    names+=("$n.$ext")
    sources+=("gradients=s=480x270:c0=${c%%:*}:c1=${c##*:}:x0=0:y0=0:x1=480:y1=270:nb_colors=2:seed=$n")
  done
  names+=(101.png pattern.png pattern.jpg)
  sources+=("mandelbrot=s=480x270" "testsrc2=s=320x180" "testsrc2=s=320x180")
  inputs=() outputs=()
  for i in "${!names[@]}"; do
    [ -s "$www/pictures/${names[$i]}" ] && continue
    outputs+=(-map "$((${#inputs[@]} / 4))" -frames:v 1 "$www/pictures/${names[$i]}")
    inputs+=(-f lavfi -i "${sources[$i]}")
  done
  ffmpeg -nostdin -loglevel error -y "${inputs[@]}" "${outputs[@]}"
  # Served as a picture but holds none: the client must not take it for one.
  printf 'this is not a picture\n' > "$www/pictures/not-a-picture.png"
  chmod -R a+rX "$www"
  echo "demo pictures made in $www/pictures"
fi

# --- recording-control login: made once, kept with the other secrets of the run folder ----------
secrets=$run/secrets
if ! grep -q '^RECORDING_USER=' "$secrets" 2>/dev/null; then
  (
    umask 077
    pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
    printf 'RECORDING_USER=tavrolan_rec\nRECORDING_PASSWORD=%s\n' "$pw" >> "$secrets"
  )
fi
RECORDING_USER=$(sed -n 's/^RECORDING_USER=//p' "$secrets" | tail -n 1)
RECORDING_PASSWORD=$(sed -n 's/^RECORDING_PASSWORD=//p' "$secrets" | tail -n 1)
# Only the salted SHA-512 crypt hash reaches nginx; the workers may read it, nobody else.
htpasswd=$web/recording.htpasswd
(
  umask 027
  printf '%s:%s\n' "$RECORDING_USER" "$(printf '%s' "$RECORDING_PASSWORD" | openssl passwd -6 -stdin)" \
    > "$htpasswd.new"
)
[ "$(id -u)" -eq 0 ] && chown root:nogroup "$htpasswd.new"
chmod 0640 "$htpasswd.new"
mv -f "$htpasswd.new" "$htpasswd"

# --- nginx ---------------------------------------------------------------------------------------
# The RTMP module (Debian's libnginx-mod-rtmp) keeps one worker: live streams are shared inside a
# worker only, and the recording control reaches only the streams of its own worker. One RTMP
# server listens on every media port, so each port carries the same applications. A play of a
# name nobody publishes is closed at once (idle_streams off) instead of waiting silently.
rtmp_load=
rtmp_block=
recording_server=
stat_location=
if [ -f "$RTMP_MODULE" ]; then
  rtmp_load="load_module $RTMP_MODULE;"
  rtmp_listen=
  for port in "${RTMP_PORTS[@]}"; do rtmp_listen+="listen 127.0.0.1:$port; "; done
  rtmp_block="rtmp {
    server {
        $rtmp_listen
        chunk_size 4096;
        application PP_User { live on; idle_streams off; allow publish 127.0.0.1; deny publish all; }
        # A user's own stream; recorded only when the recording control asks (rec1).
        application Phone {
            live on; idle_streams off; allow publish 127.0.0.1; deny publish all;
            recorder rec1 {
                record all manual;
                record_path $media/recordings;
                record_suffix _%s.flv;
                record_max_size 512M;
            }
        }
        # Archive files by name: rtmp://host:port/vod/_definst_/mp4:<name>. Nothing is published.
        application vod { play $media/vod; deny publish all; }
    }
}"
  stat_location="location = /rtmp_stat { rtmp_stat all; allow 127.0.0.1; deny all; }"
  # /livestreamrecord?app=A&streamname=S&action=startRecording|stopRecording becomes the RTMP
  # module's own control of recorder rec1; any other action is refused, and so are stream names
  # that are not plain words (they are put into the control request) and every application but
  # Phone, the only one whose streams are recorded.
  recording_server="server {
        listen 127.0.0.1:$RECORDING_PORT;
        server_name 127.0.0.1 localhost;
        auth_basic \"Tavrolan recording control\";
        auth_basic_user_file $htpasswd;
        location = /livestreamrecord {
            if (\$record_verb = \"\") { return 400; }
            if (\$record_names_ok = 0) { return 400; }
            if (\$record_app_ok = 0) { return 400; }
            rewrite ^ /control/record/\$record_verb?app=\$arg_app&name=\$arg_streamname&rec=rec1? last;
        }
        location /control/ { internal; rtmp_control all; }
        location / { return 404; }
    }"
fi
cat > "$web/nginx.conf" <<CONF
$rtmp_load
$worker_user
daemon off;
master_process on;
worker_processes 1;
pid $run/nginx.pid;
error_log $web/logs/error.log warn;
events { worker_connections 256; }
http {
    types { image/png png; image/jpeg jpg jpeg; text/plain txt; }
    default_type application/octet-stream;
    access_log $web/logs/access.log;
    client_body_temp_path $web/temp/body;
    proxy_temp_path $web/temp/proxy;
    fastcgi_temp_path $web/temp/fastcgi;
    uwsgi_temp_path $web/temp/uwsgi;
    scgi_temp_path $web/temp/scgi;
    sendfile on;
    # Archive lists: decimal producer and event numbers, a folder token of letters, digits, "_"
    # and "-" (so no name can leave the lists folder).
    map \$arg_prodid \$list_prodid_ok { "~^[0-9]{1,10}\$" 1; default 0; }
    map \$arg_event \$list_event_ok { "~^[0-9]{1,10}\$" 1; default 0; }
    map \$arg_rnd \$list_rnd_ok { "~^[A-Za-z0-9_-]{1,100}\$" 1; default 0; }
    map \$arg_action \$record_verb { startRecording start; stopRecording stop; default ""; }
    map \$arg_app \$record_app_ok { "~^Phone\$" 1; default 0; }
    map "\$arg_app/\$arg_streamname" \$record_names_ok { "~^[A-Za-z0-9_-]{1,64}/[A-Za-z0-9_-]{1,64}\$" 1; default 0; }
    server {
        listen 127.0.0.1:$HTTP_PORT;
        listen 127.0.0.1:$HTTPS_PORT ssl;
        server_name 127.0.0.1 localhost;
        ssl_certificate $ca/server.crt;
        ssl_certificate_key $ca/server.key;
        root $www;
        location /pictures/ { }
        # For the client's redirect rules: one to a picture, one to a protocol it must refuse.
        location = /redirect/picture { return 302 /pictures/pattern.png; }
        location = /redirect/ftp { return 302 ftp://127.0.0.1/pictures/pattern.png; }
        # The file names of an archive, as stored: names joined by "|", ending with "|".
        location = /dir_list.php {
            set \$list_ok "\${list_prodid_ok}\${list_event_ok}\${list_rnd_ok}";
            if (\$list_ok != "111") { return 400; }
            root $media/lists;
            types { }
            default_type "text/plain; charset=utf-8";
            add_header Cache-Control no-store;
            try_files /\$arg_prodid/\$arg_event/\$arg_rnd =404;
        }
        $stat_location
        location / { return 404; }
    }
    $recording_server
}
$rtmp_block
CONF

# shellcheck source=services/server_pid.sh
. "$(dirname "$0")/server_pid.sh"
if server_running "$run/nginx.pid" '^nginx: master process'; then
  echo "web server already running (pid $(cat "$run/nginx.pid"))"
  exit 0
fi
ports=("$HTTP_PORT" "$HTTPS_PORT")
if [ -n "$rtmp_block" ]; then ports+=("${RTMP_PORTS[@]}" "$RECORDING_PORT"); fi
for port in "${ports[@]}"; do
  if port_open "$port"; then
    echo "port $port is taken by another program" >&2
    exit 1
  fi
done
nginx -t -q -p "$web" -e "$web/logs/error.log" -c "$web/nginx.conf"
setsid nginx -p "$web" -e "$web/logs/error.log" -c "$web/nginx.conf" > "$web/logs/stdout.log" 2>&1 < /dev/null &
echo $! > "$run/nginx.pid"
all_open() { for port in "${ports[@]}"; do port_open "$port" || return 1; done; }
for _ in $(seq 1 50); do all_open && break; sleep 0.1; done
if ! all_open; then
  echo "web server did not start; see $web/logs/error.log" >&2
  exit 1
fi
echo "web server started on 127.0.0.1:$HTTP_PORT (http) and 127.0.0.1:$HTTPS_PORT (https)"
if [ -n "$rtmp_block" ]; then
  echo "streaming server started on 127.0.0.1:${RTMP_PORTS[*]} (rtmp: PP_User, Phone, vod), recording control on 127.0.0.1:$RECORDING_PORT"
fi
