#!/usr/bin/env bash
# CPU cost of showing a movie: user + system seconds of player_window playing a 30 s 1080p30
# H.264/AAC clip to its end in an offscreen 1280 x 720 view, against the ffmpeg command line
# decoding the same clip to BGRA with one thread. Target: at most 1.25 times the reference.
# The player shows every picture (no frame drop): on a busy machine late pictures would otherwise
# be skipped before conversion and the player would do less work than the reference. CPU time,
# not wall time, is compared, and the machine's load is printed beside it.
# Usage: player_window_cpu.sh <build folder>
set -euo pipefail
build=${1:?usage: player_window_cpu.sh <build folder>}
window=$build/bench/player_window
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip=$work/clip1080p30.mp4

ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -shortest "$clip"

# Prints "<user+sys seconds> <peak RSS KiB> <exit status>" of the command.
measure() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
status = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=sys.stderr)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{usage.ru_utime + usage.ru_stime:.2f} {usage.ru_maxrss} {status}")
PY
}

read -r ref_cpu ref_rss ref_status < <(measure ffmpeg -hide_banner -loglevel error -nostdin -threads 1 \
  -i "$clip" -pix_fmt bgra -f null -)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
read -r cpu rss status < <(QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy measure \
  "$window" "$clip" --exit-at-end --no-frame-drop --option threads=1 --size 1280x720)
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

echo "reference (ffmpeg -threads 1, to BGRA): ${ref_cpu} s CPU, peak RSS ${ref_rss} KiB (exit ${ref_status})"
echo "player_window:                          ${cpu} s CPU, peak RSS ${rss} KiB (exit ${status})"
python3 -c "import sys; r=float(sys.argv[1])/float(sys.argv[2]); print(f'ratio {r:.2f} (target <= 1.25):', 'met' if r <= 1.25 else 'NOT met')" "$cpu" "$ref_cpu"
[ "$status" = 0 ]
