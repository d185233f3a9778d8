#!/usr/bin/env bash
# Runs bench_open_first_picture on a local file and on a live RTMP stream (1 s GOP) from a
# private streaming server (nginx with the RTMP module on a free loopback port).
# Usage: bench/open_first_picture.sh BUILD_DIR [--short] [--help]
set -euo pipefail
usage="usage: open_first_picture.sh BUILD_DIR [--short] [--help]"
build='' short=()
for arg in "$@"; do
  case "$arg" in
    --help) echo "$usage"; exit 0 ;;
    --short) short=(--short) ;;
    -*) echo "unknown argument $arg" >&2; echo "$usage" >&2; exit 2 ;;
    *) [ -z "$build" ] || { echo "$usage" >&2; exit 2; }; build=$arg ;;
  esac
done
[ -n "$build" ] || { echo "$usage" >&2; exit 2; }
work=$(mktemp -d /tmp/tavrolan-bench-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# Each step in the background and waited for, so that a signal ends it at once.
ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)
"${ff[@]}" -f lavfi -i testsrc2=size=1280x720:rate=25:duration=10 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 \
  -c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p -c:a aac -b:a 96k "$work/clip.mp4" & pids+=($!)
wait "${pids[-1]}"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/nginx.conf" <<CONF
load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
daemon off; master_process off; worker_processes 1;
pid $work/nginx.pid; error_log $work/error.log warn;
events { worker_connections 32; }
rtmp { server { listen 127.0.0.1:$port; application PP_User { live on; idle_streams off; } } }
CONF
nginx -p "$work" -e "$work/error.log" -c "$work/nginx.conf" & pids+=($!)
sleep 0.5
address=rtmp://127.0.0.1:$port/PP_User/PID_1
"${ff[@]}" -re -f lavfi -i testsrc2=size=1280x720:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -c:v libx264 -preset veryfast -tune zerolatency -g 25 -pix_fmt yuv420p -c:a aac -f flv "$address" & pids+=($!)
sleep 2
"$build/bench/bench_open_first_picture" "$work/clip.mp4" --keyframe-interval 1 "$address" "${short[@]}" & pids+=($!)
wait "${pids[-1]}"
