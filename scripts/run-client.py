#!/usr/bin/env python3
"""Runs the client and, when it started the updater, waits for that updater to end.

The client starts the updater and ends at once, so the updater is orphaned: this script is a child
subreaper, the updater comes to it, and it waits for that process by its id. Updaters of other
installations (or users) are neither waited for nor touched.

Usage: run-client.py CLIENT [ARG...]
Exit status: 0 when the client started an updater and it has ended, 3 when it started none.
"""
import ctypes
import os
import signal
import subprocess
import sys

PR_SET_CHILD_SUBREAPER = 36
UPDATER = "KXUpdate9"


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "cannot adopt the client's orphans")


def adopted_updaters():
    """Our children named like the updater: after the client has ended, its orphans."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold blanks; the parent's id follows the state.
        name = text[text.index("(") + 1 : text.rindex(")")]
        parent = int(text[text.rindex(")") + 2 :].split()[1])
        if parent == me and name == UPDATER:
            found.append(int(entry))
    return sorted(found)


def main():
    if len(sys.argv) < 2:
        print("usage: run-client.py CLIENT [ARG...]", file=sys.stderr)
        return 2
    become_subreaper()
    # Ctrl+C reaches the client (same process group); this script only waits.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    client = subprocess.Popen(sys.argv[1:], restore_signals=True,
                              preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    client.wait()
    updaters = adopted_updaters()
    if not updaters:
        return 3
    for pid in updaters:
        print(f"== waiting for the updater (pid {pid}) to end", flush=True)
        os.waitpid(pid, 0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
