#!/usr/bin/env python3
"""The player beside its references, side by side: what bench/player_window_cpu.sh and
bench/player_memory.sh run.

Each size (a 720p, a 1080p and a 4K clip, 30 s at 30 fps, H.264 and AAC) is played into a
1280x720 view with one decoder thread and with each program's default. Every side of a run starts
at the same moment on cores of its own (taskset), so that the machine's load, which changes from
minute to minute on a shared machine, falls on all of them alike; a run is repeated (three times
unless --runs) and the medians of the runs are compared, with each run's ratio printed too.

cpu:    player_window (offscreen, every picture shown) against ffmpeg decoding and converting to
        BGRA at the clip's own rate (-re: each picture when it becomes due, as a player must;
        a thread that sleeps between pictures costs more than one that runs through), with mpv
        showing the clip (X display of its own) and the decoder alone (`ffmpeg -threads 1 -i
        clip -f null -`, unpaced: the floor) beside them. Figure: user + system CPU seconds.
        Goal: the player at most paced ffmpeg's.
memory: player_window and mpv, each in a 1280x720 window on an X display of their own. Figure:
        the peak resident memory, and the median of the samples taken every 0.5 s while playing.
        Goal: the player at most mpv's.

mpv is a reference measured from outside only; it is installed from Debian when missing. The
short form (--short: one 3 s 720p clip, one run, one thread) only shows that everything runs.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = {"720p": (1280, 720), "1080p": (1920, 1080), "2160p": (3840, 2160)}
VIEW = "1280x720"
children = []  # the processes running now, each in a session of its own


def end_children():
    for child in list(children):
        try:
            os.killpg(child.pid, signal.SIGTERM)
        except OSError:
            pass
    limit = time.monotonic() + 2
    for child in list(children):
        try:
            child.wait(max(0.0, limit - time.monotonic()))
        except subprocess.TimeoutExpired:
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except OSError:
                pass
    children.clear()


def on_end_signal(number, _frame):
    end_children()
    sys.exit(128 + number)


def start(command, env=None, quiet=True):
    child = subprocess.Popen(command, env=env, start_new_session=True,
                             stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL if quiet else None)
    children.append(child)
    return child


def run(command):
    child = start(command)
    status = child.wait()
    children.remove(child)
    if status != 0:
        raise SystemExit(f"failed ({status}): {' '.join(command)}")


def make_clip(folder, size, seconds):
    width, height = SIZES[size]
    path = os.path.join(folder, f"clip{size}_{seconds}s.mp4")
    if not os.path.exists(path):
        making = path + ".making.mp4"
        run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
             "-f", "lavfi", "-i", f"testsrc2=size={width}x{height}:rate=30:duration={seconds}",
             "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=48000:duration={seconds}",
             "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
             "-c:a", "aac", "-b:a", "128k", "-shortest", making])
        os.rename(making, path)
    return path


class Side:
    """One program of a run: its command, pinned to its cores, and what it measured."""

    def __init__(self, name, command, env=None):
        self.name, self.command, self.env = name, command, env
        self.cpu = self.peak_mb = self.median_mb = 0.0
        self.status = None
        self.samples = []

    def start(self, cores):
        self.child = start(["taskset", "-c", cores] + self.command, env=self.env)

    def sample(self):
        try:
            with open(f"/proc/{self.child.pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        self.samples.append(int(line.split()[1]) / 1024)
        except OSError:
            pass

    def reap(self):
        """Takes the ended program's own CPU time and peak memory; None while it runs."""
        pid, status, usage = os.wait4(self.child.pid, os.WNOHANG)
        if pid == 0:
            return None
        self.child.returncode = os.waitstatus_to_exitcode(status)
        children.remove(self.child)
        self.status = self.child.returncode
        self.cpu = usage.ru_utime + usage.ru_stime
        self.peak_mb = usage.ru_maxrss / 1024
        playing = self.samples[2:] or self.samples or [0]
        self.median_mb = statistics.median(playing)
        return self.status


def run_side_by_side(sides, cores_per_side, first_core):
    """Starts every side at the same moment, each on cores of its own; waits for them all."""
    count = os.cpu_count()
    for k, side in enumerate(sides):
        first = first_core + k * cores_per_side
        side.start(",".join(str(core % count) for core in range(first, first + cores_per_side)))
    running = list(sides)
    while running:
        for side in list(running):
            side.sample()
            if side.reap() is not None:
                running.remove(side)
        time.sleep(0.5)


def load():
    with open("/proc/loadavg") as average:
        return " ".join(average.read().split()[:3])


def ratio(a, b):
    return a / b if b else float("nan")


def player_command(window, clip, threads, extra=()):
    command = [window, clip, "--exit-at-end", "--size", VIEW] + list(extra)
    if threads == "1":
        command += ["--option", "threads=1"]
    return command


def mpv_command(clip, threads):
    command = ["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null", "--hwdec=no",
               f"--geometry={VIEW}", f"--autofit={VIEW}"]
    if threads == "1":
        command.append("--vd-lavc-threads=1")
    return command + [clip]


def ffmpeg_command(clip, threads, paced):
    command = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"]
    if paced:
        command.append("-re")
    if threads == "1":
        command += ["-threads", "1"]
    return command + ["-i", clip, "-pix_fmt", "bgra", "-f", "null", "-"]


def floor_command(clip):
    return ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "1",
            "-i", clip, "-f", "null", "-"]


def measure_cpu(args, clip, threads, display_env):
    quiet_qt = dict(os.environ, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy")
    sides = [
        Side("player", player_command(args.window, clip, threads, ["--no-frame-drop"]), quiet_qt),
        Side("paced ffmpeg", ffmpeg_command(clip, threads, paced=True)),
        Side("mpv", mpv_command(clip, threads), display_env),
        Side("decoder alone", floor_command(clip)),
    ]
    run_side_by_side(sides, args.cores_per_side, args.first_core)
    return {side.name: side for side in sides}


def measure_memory(args, clip, threads, display_env):
    player_env = dict(display_env, QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy")
    sides = [
        Side("player", player_command(args.window, clip, threads), player_env),
        Side("mpv", mpv_command(clip, threads), display_env),
    ]
    run_side_by_side(sides, args.cores_per_side, args.first_core)
    return {side.name: side for side in sides}


def start_display():
    """An X display of our own, on a number the server picks as free."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "3840x2160x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), start_new_session=True,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    children.append(server)
    os.close(write_end)
    with os.fdopen(read_end) as told:
        number = told.readline().strip()
    if not number:
        raise SystemExit("Xvfb did not start")
    return dict(os.environ, DISPLAY=f":{number}")


def main(mode):
    parser = argparse.ArgumentParser(
        prog=f"player_{'window_cpu' if mode == 'cpu' else 'memory'}.sh",
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder (its bench/player_window)")
    parser.add_argument("--sizes", default="720p,1080p,2160p",
                        help="clip sizes, of 720p, 1080p, 2160p (all)")
    parser.add_argument("--threads", default="1,default",
                        help="decoder threads: 1, default or both (both)")
    parser.add_argument("--runs", type=int, default=3, help="runs of each size (3)")
    parser.add_argument("--seconds", type=int, default=30, help="clip length (30)")
    parser.add_argument("--cores-per-side", type=int, default=2,
                        help="cores each program of a run has to itself (2)")
    parser.add_argument("--first-core", type=int, default=0,
                        help="the first of the cores the sides take in turn (0)")
    parser.add_argument("--clips", help="a folder to keep the clips in between runs")
    parser.add_argument("--short", action="store_true",
                        help="the short form: a 3 s 720p clip, one run, one thread")
    args = parser.parse_args()
    if args.short:
        args.sizes, args.threads, args.runs, args.seconds = "720p", "1", 1, 3
    sizes = args.sizes.split(",")
    threads = args.threads.split(",")
    if any(s not in SIZES for s in sizes) or any(t not in ("1", "default") for t in threads):
        parser.error("unknown size or thread count")
    if args.runs < 1 or args.seconds < 1 or args.cores_per_side < 1:
        parser.error("runs, seconds and cores per side are at least 1")
    sides = 4 if mode == "cpu" else 2
    last = args.first_core + sides * args.cores_per_side - 1
    if args.short:
        # Only to show that everything runs: on a small machine the sides share cores.
        args.cores_per_side, args.first_core = 1, 0
    elif last >= os.cpu_count():
        parser.error(f"{sides} sides of {args.cores_per_side} cores from core {args.first_core} "
                     f"need {last + 1} cores; this machine has {os.cpu_count()}")
    args.window = os.path.join(args.build, "bench", "player_window")
    if not os.access(args.window, os.X_OK):
        parser.error(f"no {args.window}: build the benchmarks first")

    signal.signal(signal.SIGTERM, on_end_signal)
    signal.signal(signal.SIGINT, on_end_signal)
    if not shutil.which("mpv"):
        print("mpv is missing: installing it from Debian", flush=True)
        run(["apt-get", "install", "-y", "-q", "mpv"])
    work = tempfile.mkdtemp(prefix="tavrolan-player-pairs-")
    clips = args.clips or work
    os.makedirs(clips, exist_ok=True)
    failed = False
    try:
        display_env = start_display()
        print(f"load before: {load()} on {os.cpu_count()} processors; each program on "
              f"{args.cores_per_side} cores of its own from core {args.first_core} on, all "
              f"started at the same moment; {args.runs} runs; view {VIEW}", flush=True)
        for size in sizes:
            clip = make_clip(clips, size, args.seconds)
            for thread in threads:
                runs = []
                for k in range(args.runs):
                    measure = measure_cpu if mode == "cpu" else measure_memory
                    result = measure(args, clip, thread, display_env)
                    runs.append(result)
                    failed |= any(side.status != 0 for side in result.values())
                    print(f"{size}, threads {thread}, run {k + 1} (load {load()}): " +
                          describe_run(mode, result), flush=True)
                print(summarise(mode, size, thread, runs), flush=True)
        print(f"load after:  {load()}")
    finally:
        end_children()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


def describe_run(mode, result):
    player = result["player"]
    if mode == "cpu":
        paced, mpv, floor = result["paced ffmpeg"], result["mpv"], result["decoder alone"]
        return (f"player {player.cpu:.2f} s (exit {player.status}), paced ffmpeg "
                f"{paced.cpu:.2f} s, ratio {ratio(player.cpu, paced.cpu):.2f}; mpv "
                f"{mpv.cpu:.2f} s (exit {mpv.status}); decoder alone {floor.cpu:.2f} s")
    mpv = result["mpv"]
    return (f"player peak {player.peak_mb:.1f} MB, playing {player.median_mb:.1f} MB (exit "
            f"{player.status}); mpv peak {mpv.peak_mb:.1f} MB, playing {mpv.median_mb:.1f} MB "
            f"(exit {mpv.status}); ratio {ratio(player.peak_mb, mpv.peak_mb):.2f}")


def summarise(mode, size, thread, runs):
    def median(name, figure):
        return statistics.median(getattr(run[name], figure) for run in runs)

    if mode == "cpu":
        player, paced = median("player", "cpu"), median("paced ffmpeg", "cpu")
        mpv, floor = median("mpv", "cpu"), median("decoder alone", "cpu")
        verdict = "met" if player <= paced else "NOT met"
        return (f"== {size}, threads {thread}, medians: player {player:.2f} s, paced ffmpeg "
                f"{paced:.2f} s: {ratio(player, paced):.2f} (goal <= 1.00: {verdict}); mpv "
                f"{mpv:.2f} s (player {ratio(player, mpv):.2f} of it); decoder alone "
                f"{floor:.2f} s (player {ratio(player, floor):.2f} times it)")
    player, mpv = median("player", "peak_mb"), median("mpv", "peak_mb")
    playing, mpv_playing = median("player", "median_mb"), median("mpv", "median_mb")
    verdict = "met" if player <= mpv else "NOT met"
    return (f"== {size}, threads {thread}, medians: player peak {player:.1f} MB (playing "
            f"{playing:.1f} MB), mpv peak {mpv:.1f} MB (playing {mpv_playing:.1f} MB): "
            f"{ratio(player, mpv):.2f} (goal <= 1.00: {verdict})")


if __name__ == "__main__":
    sys.exit(main(sys.argv.pop(1) if len(sys.argv) > 1 and sys.argv[1] in ("cpu", "memory")
                  else "cpu"))
