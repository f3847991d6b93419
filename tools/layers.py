#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the include arrows of ARCHITECTURE.md that a compiler does not: lists every include
that breaks one, with its file and line, and exits 1 when there is any.

- Bullet stays inside platform/physics: no other folder includes a Bullet header or the
  physics library's private headers, or names a Bullet type. Its own tests and the benchmarks
  that step bare Bullet beside the game (the budgets are ratios to it) are the exceptions.
- Physics takes nothing from the renderer but the plain triangle data both build from.
- The renderer reads UI components to draw them; the UI never includes the renderer, so the two
  do not lean on each other.
- Behaviours never include SDL, OpenGL, Bullet or SQLite; platform/ never includes a behaviour.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("app", "state", "frontend", "level", "props", "hooks", "platform", "tests", "bench",
           "fuzz")
BEHAVIOURS = ("state", "frontend", "level", "props", "hooks")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
BULLET_TYPE = re.compile(r"\bbt[A-Z][A-Za-z0-9]*\b")
BULLET_HEADER = re.compile(r"^(bt[A-Z]\w*\.h|Bullet\w+/|LinearMath/)")
PHYSICS_PRIVATE = ("platform/physics/bullet_bridge.h", "platform/physics/wheel_rays.h",
                   "platform/physics/triangle_shape.h")
BULLET_ALLOWED = ("platform/physics/", "tests/platform/physics/", "bench/")
SYSTEM_LIBRARIES = re.compile(r"^(SDL\w*\.h|SDL2/|GL/|epoxy/|sqlite3\.h|bt[A-Z]|Bullet\w+/)")


def sources():
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                yield path.relative_to(ROOT).as_posix(), path


def code(line):
    """The line without a // comment, so prose may name what code must not."""
    return line.split("//", 1)[0]


def broken(name, lineno, line):
    text = code(line)
    m = INCLUDE.match(text)
    included = m.group(1) if m else None
    inside_physics = name.startswith(BULLET_ALLOWED)
    if not inside_physics:
        if included and (BULLET_HEADER.match(included) or included in PHYSICS_PRIVATE):
            yield f"includes {included}: Bullet stays inside platform/physics"
        elif not included and BULLET_TYPE.search(text):
            yield f"names {BULLET_TYPE.search(text).group(0)}: Bullet stays inside platform/physics"
    if not included:
        return
    if name.startswith("platform/physics/") and included.startswith("platform/render/") and \
            included != "platform/render/triangle_mesh.h":
        yield f"includes {included}: colliders take their shapes from their own data"
    if name.startswith("platform/ui/") and included.startswith("platform/render/"):
        yield f"includes {included}: the renderer draws UI data, the UI never needs the renderer"
    if name.startswith(tuple(b + "/" for b in BEHAVIOURS)) and SYSTEM_LIBRARIES.match(included):
        yield f"includes {included}: behaviours reach libraries through platform/"
    if name.startswith("platform/") and included.startswith(tuple(b + "/" for b in BEHAVIOURS)):
        yield f"includes {included}: platform/ never includes a behaviour"


def main():
    problems = []
    for name, path in sources():
        for lineno, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            for why in broken(name, lineno, line):
                problems.append(f"{name}:{lineno}: {why}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
