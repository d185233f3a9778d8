#!/usr/bin/env bash
# Runs bench_seek_first_picture on a 30 s 1080p clip with a key frame every 2 s.
# Usage: bench/seek_first_picture.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d /tmp/tavrolan-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=30 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 \
  -c:v libx264 -preset veryfast -g 50 -keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 96k "$work/clip.mp4"
"$build/bench/bench_seek_first_picture" "$work/clip.mp4"
