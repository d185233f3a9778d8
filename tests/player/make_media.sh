#!/usr/bin/env bash
# Makes the small test movies of the player tests from the ffmpeg test sources.
# Usage: make_media.sh <output folder>
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)

# H.264 pictures with AAC sound, 1 s.
"${ff[@]}" -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 \
  -c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest av.mp4

# Pictures with three text subtitles (SubRip in Matroska).
cat > subtitles.srt <<'SRT'
1
00:00:00,100 --> 00:00:00,400
first line

2
00:00:00,500 --> 00:00:00,800
second line

3
00:00:01,000 --> 00:00:01,400
third line
SRT
"${ff[@]}" -f lavfi -i testsrc=size=64x48:rate=10:duration=1.5 -i subtitles.srt \
  -map 0:v -map 1:s -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s srt subtitles.mkv

# Mono sound at 22.05 kHz (MP3).
"${ff[@]}" -f lavfi -i sine=frequency=330:sample_rate=22050:duration=1 \
  -ac 1 -c:a libmp3lame -b:a 32k mono22k.mp3

# 5.1 sound at 48 kHz (AAC).
"${ff[@]}" -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=1" \
  -af "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0" -c:a aac -b:a 128k surround51.m4a

# Sound with a cover picture (MP3 with an attached JPEG).
"${ff[@]}" -f lavfi -i color=c=blue:size=64x64:duration=1 -frames:v 1 cover.jpg
"${ff[@]}" -f lavfi -i sine=frequency=550:sample_rate=44100:duration=1 -i cover.jpg \
  -map 0:a -map 1:v -c:a libmp3lame -b:a 64k -c:v copy -disposition:v attached_pic \
  -id3v2_version 3 cover.mp3
rm -f cover.jpg subtitles.srt
