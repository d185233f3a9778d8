#!/usr/bin/env bash
# Runs bench_seek_first_picture on a 30 s 1080p clip with a key frame every 2 s (--short: a
# 30 s 320x180 clip, two seeks).
# Usage: bench/seek_first_picture.sh BUILD_DIR [--short] [--help]
set -euo pipefail
usage="usage: seek_first_picture.sh BUILD_DIR [--short] [--help]"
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
size=1920x1080
[ ${#short[@]} = 0 ] || size=320x180
work=$(mktemp -d /tmp/tavrolan-bench-XXXXXX)
child=
cleanup() { [ -z "$child" ] || kill "$child" 2> /dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# Each step in the background and waited for, so that a signal ends it at once.
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=$size:rate=25:duration=30 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 \
  -c:v libx264 -preset veryfast -g 50 -keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 96k "$work/clip.mp4" &
child=$!
wait "$child"
"$build/bench/bench_seek_first_picture" "$work/clip.mp4" "${short[@]}" &
child=$!
wait "$child"
