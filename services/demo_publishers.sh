#!/usr/bin/env bash
# The demo's live streams: one ffmpeg publisher per stream of db/demo.sql, moving test pictures
# (each its own colour) with a tone, a key frame every half second, four hours long. Each runs in
# a process group of its own with its pid in <run>/publishers/<name>.pid; services/stop.sh ends
# them. A publisher still running is left running (the pictures keep their clock).
# Usage: services/demo_publishers.sh <run folder>
set -euo pipefail
run=$1
folder=$run/publishers
mkdir -p "$folder"
# The media ports of server blocks 1, 2 and 3.
read -r -a port <<< "${TAVROLAN_RTMP_PORTS:-1935 1936 1937}"
# shellcheck source=services/server_pid.sh
. "$(dirname "$0")/server_pid.sh"

# name, rtmp address, hue turn in degrees, tone in Hz
publish() {
  local pidfile=$folder/$1.pid
  if server_running "$pidfile" '^ffmpeg '; then
    return 0
  fi
  setsid ffmpeg -nostdin -hide_banner -loglevel error -re \
    -f lavfi -i "testsrc2=size=480x270:rate=24,hue=h=$3" \
    -f lavfi -i "sine=frequency=$4:sample_rate=44100" \
    -c:v libx264 -preset ultrafast -tune zerolatency -g 12 -threads 1 -pix_fmt yuv420p \
    -c:a aac -b:a 64k -t 14400 -f flv "$2" > "$folder/$1.log" 2>&1 < /dev/null &
  echo $! > "$pidfile"
}

# Spring Barrel Classic (producer 1, block 1) and Gale's own stream joined to it (producer 6).
# Phone/PID_5 stays free: it is the address demo@, the account a new user signs in with, is
# given to publish to on Join.
publish spring-classic rtmp://127.0.0.1:${port[0]}/PP_User/PID_1 0 440
publish gale-phone rtmp://127.0.0.1:${port[0]}/Phone/PID_6 200 660
# Prairie Cup (producer 2, block 2): both field events stream under the producer.
publish prairie-cup rtmp://127.0.0.1:${port[1]}/PP_User/PID_2 100 523
# Heartland Dressage Open (producer 3, block 3): one default camera per field, own addresses.
publish heartland-field1 rtmp://127.0.0.1:${port[2]}/PP_User/HDS_Field1 60 349
publish heartland-field2 rtmp://127.0.0.1:${port[2]}/PP_User/HDS_Field2 280 392
echo "demo publishers running (pids in $folder)"
