#!/usr/bin/env bash
# The local web server: nginx on loopback serving the demo event pictures over HTTP and HTTPS,
# and the streaming server of the video screens (RTMP, live applications PP_User and Phone).
# Called by start.sh with the run folder; the ports come from TAVROLAN_HTTP_PORT (8080),
# TAVROLAN_HTTPS_PORT (8443) and TAVROLAN_RTMP_PORT (1935). Made once: a test CA with a server certificate for 127.0.0.1 and
# localhost, and the pictures. Idempotent: a running nginx of this folder is left running.
set -euo pipefail

run=$1
HTTP_PORT=${TAVROLAN_HTTP_PORT:-8080}
HTTPS_PORT=${TAVROLAN_HTTPS_PORT:-8443}
RTMP_PORT=${TAVROLAN_RTMP_PORT:-1935}
RTMP_MODULE=/usr/lib/nginx/modules/ngx_rtmp_module.so
web=$run/nginx
www=$run/www
ca=$run/web-ca
mkdir -p "$web/logs" "$web/temp" "$www/pictures" "$ca"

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
picture() {  # name, lavfi source
  local target=$www/pictures/$1
  [ -s "$target" ] && return 0
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "$2" -frames:v 1 "$target"
}
if [ ! -s "$www/pictures/101.png" ]; then
  colours=(0x8c2d04:0xfdae6b 0x08306b:0x6baed6 0x00441b:0x74c476 0x3f007d:0x9e9ac8 0x67000d:0xfb6a4a
           0x252525:0xbdbdbd 0x7f2704:0xfdd0a2 0x023858:0x74a9cf 0x4d004b:0xf768a1 0x004529:0xd9f0a3
           0x662506:0xfec44f 0x081d58:0x41b6c4)
  for n in $(seq 1 12); do
    c=${colours[$((n - 1))]}
    ext=png
    [ $((n % 3)) = 0 ] && ext=jpg  # every third picture is a JPEG
    picture "$n.$ext" "gradients=s=480x270:c0=${c%%:*}:c1=${c##*:}:x0=0:y0=0:x1=480:y1=270:nb_colors=2:seed=$n"
  done
  picture 101.png "mandelbrot=s=480x270"
  picture pattern.png "testsrc2=s=320x180"
  picture pattern.jpg "testsrc2=s=320x180"
  # Served as a picture but holds none: the client must not take it for one.
  printf 'this is not a picture\n' > "$www/pictures/not-a-picture.png"
  chmod -R a+rX "$www"
  echo "demo pictures made in $www/pictures"
fi

# --- nginx ---------------------------------------------------------------------------------------
# The RTMP module (Debian's libnginx-mod-rtmp) keeps one worker: live streams are shared inside a
# worker only. A play of a name nobody publishes is closed at once (idle_streams off) instead of
# waiting silently.
rtmp_load=
rtmp_block=
if [ -f "$RTMP_MODULE" ]; then
  rtmp_load="load_module $RTMP_MODULE;"
  rtmp_block="rtmp {
    server {
        listen 127.0.0.1:$RTMP_PORT;
        chunk_size 4096;
        application PP_User { live on; idle_streams off; allow publish 127.0.0.1; deny publish all; }
        application Phone { live on; idle_streams off; allow publish 127.0.0.1; deny publish all; }
    }
}"
fi
cat > "$web/nginx.conf" <<CONF
$rtmp_load
daemon off;
master_process on;
worker_processes 1;
pid $run/nginx.pid;
error_log $web/logs/error.log warn;
events { worker_connections 64; }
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
        location / { return 404; }
    }
}
$rtmp_block
CONF

if [ -f "$run/nginx.pid" ] && kill -0 "$(cat "$run/nginx.pid")" 2>/dev/null; then
  echo "web server already running (pid $(cat "$run/nginx.pid"))"
  exit 0
fi
ports=("$HTTP_PORT" "$HTTPS_PORT")
if [ -n "$rtmp_block" ]; then ports+=("$RTMP_PORT"); fi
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
  echo "streaming server started on 127.0.0.1:$RTMP_PORT (rtmp: PP_User, Phone)"
fi
