#!/usr/bin/env bash
# Resident memory while playing, side by side with mpv, at 720p, 1080p and 4K, with one decoder
# thread and the default: see bench/player_pairs.py. Goal: player_window at most mpv's.
# Usage: player_memory.sh BUILD [--sizes ...] [--threads ...] [--runs N] [--short] [--help]
exec python3 "$(dirname "$0")/player_pairs.py" memory "$@"
