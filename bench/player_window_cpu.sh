#!/usr/bin/env bash
# CPU cost of showing a movie, side by side with paced ffmpeg, mpv and the decoder alone, at
# 720p, 1080p and 4K, with one decoder thread and the default: see bench/player_pairs.py.
# Goal: player_window at most paced ffmpeg's CPU at every size.
# Usage: player_window_cpu.sh BUILD [--sizes ...] [--threads ...] [--runs N] [--short] [--help]
exec python3 "$(dirname "$0")/player_pairs.py" cpu "$@"
