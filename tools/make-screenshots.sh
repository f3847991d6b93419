#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's screenshots with the game itself: scripted runs drawn in a window under a
# virtual display (xvfb-run), each saving its frame with the scenario command `screenshot`.
#
#   tools/make-screenshots.sh [OUT_DIR] [WIDTHxHEIGHT]     # default docs/screenshots 1280x720
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
size=${2:-1280x720}
game=build/default/app/stuntdrive
[ -x "$game" ] || { cmake --preset default >/dev/null && cmake --build --preset default; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() {  # shoot NAME "GAME ARGS" SCRIPT
  local name=$1 args=$2 script=$3
  printf '%s\nscreenshot %s\n' "$script" "$out/$name.png" >"$work/$name.scenario"
  rm -rf "$work/data"
  # shellcheck disable=SC2086
  xvfb-run -a -s "-screen 0 ${size}x24" "$game" --window --size "$size" --data-dir "$work/data" \
    $args --script "$work/$name.scenario" >/dev/null 2>&1 ||
    { echo "make-screenshots: $name failed" >&2; exit 1; }
  echo "$out/$name.png"
}

shoot menu "" "wait 4
expect scene 1"
shoot garage "" "wait 4
click Menu/MainPanel/Play
wait 1"
# Levels: straight to the chase camera (no intro), a few seconds of full throttle.
drive="set key CameraChecking 1
set key coins 140
wait 0.5
drive Cars/Car1 1 0 0
wait 2.5"
shoot level1 "--level 1 --car 1" "$drive"
shoot level6 "--level 6 --car 1" "$drive
drive Cars/Car1 1 0 0.4
wait 0.7"
