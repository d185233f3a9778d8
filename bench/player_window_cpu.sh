#!/usr/bin/env bash
# CPU cost of showing a movie: user + system seconds of player_window playing a 30 s 1080p30
# H.264/AAC clip to its end in an offscreen 1280 x 720 view, against the ffmpeg command line
# decoding the same clip to BGRA with one thread. Targets: at most 1.25 times the reference, and at
# most 0.95 times the paced reference.
# The player shows every picture (no frame drop): on a busy machine late pictures would otherwise
# be skipped before conversion and the player would do less work than the reference. CPU time,
# not wall time, is compared, and the machine's load is printed beside it.
# Two references: ffmpeg as fast as it can go, and ffmpeg reading the clip at its own rate (-re),
# which decodes and converts each picture as it becomes due, as a player must. A thread that
# sleeps between pictures wakes on a cold, slower processor: here the paced ffmpeg spends 1.3 to
# 1.5 times the CPU of the unpaced one for the same work. The player is reported against both.
# The view takes its pictures converted straight to its painted size; the same player with the
# view taking them at the stream's size (player_window --stream-size: converted at full size,
# then scaled by the view) runs beside it, for the gain.
# Usage: [RUNS=3] player_window_cpu.sh <build folder>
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

# The reference's own CPU time varies by a sixth from run to run here: the two take turns, RUNS
# times (default 3), and the medians are compared; each pair's ratio is printed too.
runs=${RUNS:-3}
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1])/float(sys.argv[2]):.2f}')" "$1" "$2"; }
ref_cpus=() paced_cpus=() cpus=() full_cpus=() status=0
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
for run in $(seq 1 "$runs"); do
  read -r ref_cpu ref_rss ref_status < <(measure ffmpeg -hide_banner -loglevel error -nostdin -threads 1 \
    -i "$clip" -pix_fmt bgra -f null -)
  read -r paced_cpu paced_rss paced_status < <(measure ffmpeg -hide_banner -loglevel error -nostdin -re \
    -threads 1 -i "$clip" -pix_fmt bgra -f null -)
  read -r cpu rss run_status < <(QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy measure \
    "$window" "$clip" --exit-at-end --no-frame-drop --option threads=1 --size 1280x720)
  read -r full_cpu full_rss full_status < <(QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy measure \
    "$window" "$clip" --exit-at-end --no-frame-drop --option threads=1 --size 1280x720 --stream-size)
  [ "$run_status" = 0 ] || status=$run_status
  [ "$full_status" = 0 ] || status=$full_status
  ref_cpus+=("$ref_cpu") paced_cpus+=("$paced_cpu") cpus+=("$cpu") full_cpus+=("$full_cpu")
  echo "run $run: reference ${ref_cpu} s CPU, peak RSS ${ref_rss} KiB (exit ${ref_status});" \
       "paced reference ${paced_cpu} s CPU, peak RSS ${paced_rss} KiB (exit ${paced_status});" \
       "player_window ${cpu} s CPU, peak RSS ${rss} KiB (exit ${run_status});" \
       "ratios $(ratio "$cpu" "$ref_cpu") and $(ratio "$cpu" "$paced_cpu");" \
       "at the stream's size ${full_cpu} s CPU, peak RSS ${full_rss} KiB (exit ${full_status})"
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ref_median=$(median "${ref_cpus[@]}")
paced_median=$(median "${paced_cpus[@]}")
median_cpu=$(median "${cpus[@]}")
full_median=$(median "${full_cpus[@]}")
echo "reference (ffmpeg -threads 1, to BGRA):  median ${ref_median} s CPU"
echo "paced reference (the same with -re):     median ${paced_median} s CPU ($(ratio "$paced_median" "$ref_median") times the reference)"
echo "player_window:                           median ${median_cpu} s CPU"
echo "player_window --stream-size:             median ${full_median} s CPU ($(ratio "$full_median" "$paced_median") times the paced reference)"
verdict() { python3 -c "import sys; r=float(sys.argv[1])/float(sys.argv[2]); t=float(sys.argv[3]); print(f'{r:.2f} (target <= {t:.2f}):', 'met' if r <= t else 'NOT met')" "$1" "$2" "$3"; }
echo "ratio of the medians, player to reference:        $(verdict "$median_cpu" "$ref_median" 1.25)"
echo "ratio of the medians, player to paced reference:  $(verdict "$median_cpu" "$paced_median" 0.95)"
[ "$status" = 0 ]
