#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Sets each level's medal targets from the autopilot's own run with car 1.

Usage: python3 tools/set-medals.py BUILD/app/stuntdrive

Plays levels 1 to 20 headless from a fresh save (`--autoplay`), reads the run column of the
results table and writes `"medals"` into assets/levels/levelNN.json: `par` is the autopilot's
run time, gold a little under it (something to chase), silver and bronze over it (the autopilot
earns silver). A test checks the autopilot against these targets, so run this again after a
change that moves the autopilot's times.
"""
import json
import math
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
LEVELS = ROOT / "assets" / "levels"
GOLD, SILVER, BRONZE = 0.95, 1.10, 1.35


def down(x):
    return math.floor(x * 10) / 10


def up(x):
    return math.ceil(x * 10) / 10


def main():
    exe = sys.argv[1]
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([exe, "--headless", "--autoplay", "--car", "1", "--data-dir", data],
                             check=True, capture_output=True, text=True).stdout
    runs = {}
    for line in out.splitlines():
        cells = line.split()
        if len(cells) >= 13 and cells[0].isdigit() and cells[2] == "finished":
            runs[int(cells[0])] = float(cells[-2])
    if len(runs) != 20:
        sys.exit(f"the autopilot finished {len(runs)} of 20 levels")
    for level, par in sorted(runs.items()):
        path = LEVELS / f"level{level:02d}.json"
        text = path.read_text()
        medals = (f'"medals": {{"par": {par:.2f}, "gold": {down(par * GOLD):.1f}, '
                  f'"silver": {up(par * SILVER):.1f}, "bronze": {up(par * BRONZE):.1f}}}')
        if '"medals"' in text:
            text = re.sub(r'"medals": \{[^}]*\}', medals, text)
        else:
            text = re.sub(r'(\n  "name": [^\n]*\n)', lambda m: m.group(1) + "  " + medals + ",\n",
                          text, count=1)
        json.loads(text)
        path.write_text(text)
        print(f"level {level}: par {par:.2f} s")


if __name__ == "__main__":
    main()
