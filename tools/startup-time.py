#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Start-up time of the game's window: process start to the first presented frame.

Run under a display (e.g. `xvfb-run -a -s "-screen 0 1280x720x24" tools/startup-time.py`).
Starts the game RUNS times (default 10) and prints each time and the median, in ms. Extra
arguments go to the game; SDL_AUDIODRIVER=dummy in the environment tells audio apart.
"""
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXE = os.environ.get("STUNTDRIVE_EXE", str(ROOT / "build" / "default" / "app" / "stuntdrive"))
RUNS = int(os.environ.get("RUNS", "10"))


def once(extra):
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, STUNTDRIVE_STARTUP_LOG="1")
        start = time.time()
        p = subprocess.Popen([EXE, "--data-dir", data, "--seconds", "0.5", *extra],
                             env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        _, err = p.communicate()
        for line in err.splitlines():
            if line.startswith("stuntdrive: first frame presented at "):
                return (float(line.rsplit(" ", 1)[1]) - start) * 1000.0
        sys.exit("startup-time: the game presented no frame:\n" + err)


times = [once(sys.argv[1:]) for _ in range(RUNS)]
print("start-up to first frame (ms):", " ".join(f"{t:.0f}" for t in times))
print(f"median {statistics.median(times):.0f} ms")
