#!/usr/bin/env bash
# Resident memory while playing the CPU benchmark's clip (30 s 1080p30 H.264/AAC) in a 1280 x 720
# window: player_window against mpv on the same file in the same run, both on one X display of
# their own (Xvfb), one decoding thread each, no sound device. mpv is a reference measured from
# outside only: its resident memory is read from /proc like ours. It is installed from Debian when
# missing (needs root).
# Figures: the peak (VmHWM) and the median of VmRSS sampled every 0.5 s while playing.
# Target: the player at most mpv's.
# Usage: [RUNS=3] player_memory.sh <build folder>
set -euo pipefail
build=${1:?usage: player_memory.sh <build folder>}
window=$build/bench/player_window
runs=${RUNS:-3}
if ! command -v mpv > /dev/null; then
  echo "mpv is missing: installing it from Debian"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q mpv > /dev/null
fi
work=$(mktemp -d)
display=:${DISPLAY_NUM:-99}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
clip=$work/clip1080p30.mp4
ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -shortest "$clip"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp > /dev/null 2>&1 & pids+=($!)
sleep 1

# Runs the command, samples its VmRSS every 0.5 s; prints "<peak MB> <median MB> <exit status>".
measure() {
  python3 - "$@" <<'PY'
import statistics, subprocess, sys, time
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
samples, peak = [], 0
while p.poll() is None:
    try:
        for line in open(f"/proc/{p.pid}/status"):
            if line.startswith("VmRSS:"):
                samples.append(int(line.split()[1]) / 1024)
            elif line.startswith("VmHWM:"):
                peak = int(line.split()[1]) / 1024
    except OSError:
        pass
    time.sleep(0.5)
median = statistics.median(samples[2:] or samples or [0])
print(f"{peak:.1f} {median:.1f} {p.returncode}")
PY
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
ours_peaks=() ours_medians=() mpv_peaks=() mpv_medians=() status=0
for run in $(seq 1 "$runs"); do
  read -r peak median code < <(DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
    measure "$window" "$clip" --exit-at-end --option threads=1 --size 1280x720)
  [ "$code" = 0 ] || status=$code
  ours_peaks+=("$peak") ours_medians+=("$median")
  read -r mpeak mmedian mcode < <(DISPLAY=$display measure mpv --no-config --really-quiet \
    --vo=x11 --ao=null --hwdec=no --vd-lavc-threads=1 --geometry=1280x720 \
    --autofit=1280x720 "$clip")
  mpv_peaks+=("$mpeak") mpv_medians+=("$mmedian")
  echo "run $run: player_window peak ${peak} MB, median ${median} MB (exit ${code});" \
       "mpv peak ${mpeak} MB, median ${mmedian} MB (exit ${mcode})"
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
op=$(median "${ours_peaks[@]}") om=$(median "${ours_medians[@]}")
mp=$(median "${mpv_peaks[@]}") mm=$(median "${mpv_medians[@]}")
echo "player_window: peak ${op} MB, resident while playing ${om} MB (medians of ${runs} runs)"
echo "mpv:           peak ${mp} MB, resident while playing ${mm} MB"
python3 -c "import sys; o, m = map(float, sys.argv[1:]); print(f'player to mpv, peak: {o / m:.2f} (target <= 1.00):', 'met' if o <= m else 'NOT met')" "$op" "$mp"
[ "$status" = 0 ]
