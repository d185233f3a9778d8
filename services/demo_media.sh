#!/usr/bin/env bash
# The demo's archives: short H.264/AAC clips in the on-demand folder and, per archived wArchives
# row of db/demo.sql, its list file (names joined by "|", ending with "|", no newline). Made once:
# what exists is kept, so a restart costs nothing.
# Usage: services/demo_media.sh <run folder>
set -euo pipefail
run=$1
vod=$run/media/vod
lists=$run/media/lists
mkdir -p "$vod" "$lists"

# clip name, seconds, lavfi picture source, hue turn in degrees, tone in Hz
clip() {
  local target=$vod/$1
  [ -s "$target" ] && return 0
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "$3=size=480x270:rate=24:duration=$2,hue=h=$4" \
    -f lavfi -i "sine=frequency=$5:sample_rate=44100:duration=$2" \
    -c:v libx264 -preset veryfast -g 24 -pix_fmt yuv420p -c:a aac -b:a 96k \
    -movflags +faststart -shortest "$target.part.mp4"
  mv -f "$target.part.mp4" "$target"
}

# producer, event, archive token, file names...
list() {
  local folder=$lists/$1/$2
  mkdir -p "$folder"
  shift 2
  local rnd=$1
  shift
  local body=
  for name in "$@"; do body+="$name|"; done
  printf '%s' "$body" > "$folder/$rnd"
}

# Winter Barrel Finals (producer 1, event 3): first go in three parts, the short go in two.
clip tbra3_r1_part1.mp4 20 testsrc2 0 440
clip tbra3_r1_part2.mp4 20 testsrc2 120 550
clip tbra3_r1_part3.mp4 20 testsrc2 240 660
clip tbra3_r2_part1.mp4 20 testsrc 0 330
clip tbra3_r2_part2.mp4 20 testsrc 180 392
list 1 3 tbra3_r1 tbra3_r1_part1.mp4 tbra3_r1_part2.mp4 tbra3_r1_part3.mp4
list 1 3 tbra3_r2 tbra3_r2_part1.mp4 tbra3_r2_part2.mp4
# Prairie Cup Tournament (producer 2, event 1): the first day's group games.
clip pysl1_d1_game1.mp4 20 smptebars 0 494
clip pysl1_d1_game2.mp4 20 smptebars 90 587
list 2 1 pysl1_d1 pysl1_d1_game1.mp4 pysl1_d1_game2.mp4
# Panhandle Soccer Festival (producer 2, event 5, sold by pass): the group games and the final.
clip pysl5_d1_game1.mp4 20 smptebars 200 523
clip pysl5_d1_game2.mp4 20 smptebars 300 622
clip pysl5_d3_final.mp4 20 testsrc2 60 698
list 2 5 pysl5_d1 pysl5_d1_game1.mp4 pysl5_d1_game2.mp4
list 2 5 pysl5_d3 pysl5_d3_final.mp4

chmod -R a+rX "$vod" "$lists"
