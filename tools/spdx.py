#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Puts the licence's SPDX line at the top of every source, header, CMake file and script of
ours (after a #! line), or with --check lists those without it and exits 1.

The file's own comment saying what it is for stays right after the line.
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TAG = "SPDX-License-Identifier: MIT"
SLASHES = (".cpp", ".h")
HASHES = (".py", ".sh", ".cmake")
# Files that carry no comment of ours (none today).
LEFT_ALONE: set[str] = set()


def ours():
    names = subprocess.run(["git", "ls-files"], cwd=ROOT, check=True, capture_output=True,
                           text=True).stdout.split("\n")
    for name in names:
        if not name or name in LEFT_ALONE:
            continue
        if name.endswith(SLASHES):
            yield name, "// " + TAG
        elif (name.endswith(HASHES) or pathlib.PurePath(name).name == "CMakeLists.txt"
              or name == ".ci/run"):
            yield name, "# " + TAG


def tagged(lines):
    first = 1 if lines and lines[0].startswith("#!") else 0
    return len(lines) > first and TAG in lines[first]


def main():
    check = "--check" in sys.argv[1:]
    missing = []
    for name, line in ours():
        path = ROOT / name
        lines = path.read_text().split("\n")
        if tagged(lines):
            continue
        missing.append(name)
        if not check:
            at = 1 if lines and lines[0].startswith("#!") else 0
            lines.insert(at, line)
            path.write_text("\n".join(lines))
    for name in missing:
        print(("no SPDX line: " if check else "added: ") + name)
    return 1 if check and missing else 0


if __name__ == "__main__":
    sys.exit(main())
