#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The screenshot tour, taken with the game itself: scripted runs drawn in a window under a
# virtual display (xvfb-run), each saving frames with the scenario command `screenshot`. Every
# level at three moments of an autopilot drive (the start, half way, a few seconds before its
# finish), the menu, the garage and the panels, into OUT_DIR, with a contact sheet of them all
# (contact-sheet.png). --readme copies four of them over the README's pictures.
#
#   tools/make-screenshots.sh [--readme] [OUT_DIR] [WIDTHxHEIGHT] [LEVELS]
#       default build/screenshots, 1280x720 and levels 1 to 20 (LEVELS: "1 6 13")
set -euo pipefail
cd "$(dirname "$0")/.."
readme=no
[ "${1:-}" = --readme ] && { readme=yes; shift; }
out=${1:-build/screenshots}
size=${2:-1280x720}
levels=${3:-$(seq 1 20)}
game=build/default/app/stuntdrive
[ -x "$game" ] || { cmake --preset default >/dev/null && cmake --build --preset default; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots=()

# run NAME "GAME ARGS" SCRIPT: the script's `screenshot NAME-PART` lines save OUT/NAME-PART.png.
run() {
  local name=$1 args=$2 script=$3
  printf '%s\n' "$script" | sed "s|^screenshot \(.*\)|screenshot $out/\1.png|" \
    >"$work/$name.scenario"
  rm -rf "$work/data"
  # shellcheck disable=SC2086
  xvfb-run -a -s "-screen 0 ${size}x24" "$game" --window --size "$size" --data-dir "$work/data" \
    $args --script "$work/$name.scenario" >"$work/$name.log" 2>&1 ||
    { echo "make-screenshots: $name failed:" >&2; tail -5 "$work/$name.log" >&2; exit 1; }
  for f in $(sed -n 's|^screenshot \(.*\)|\1|p' "$work/$name.scenario"); do
    echo "$f"
    shots+=("$f")
  done
}

# The menu and its panels, each opened as a player would from the main panel; no interstitial
# comes up over a panel on show.
noads="ads interstitial notready
ads fullscreen notready"
menu="set key coins 140
$noads
wait 4"
run menu "" "$menu
screenshot menu
click Menu/MainPanel/Settings
wait 0.6
screenshot panel-settings
click Menu/SettingsPanel/MoreSettings
wait 0.6
screenshot panel-desktop-settings"
run missions "" "$menu
click Menu/MainPanel/Missions
wait 0.6
screenshot panel-missions"
run quit "" "$menu
click Menu/MainPanel/Exit
wait 0.6
screenshot panel-quit"
run freecoins "" "$menu
click Menu/TopBar/FreeCoins
wait 0.6
screenshot panel-free-coins"
run garage "" "$menu
click Menu/MainPanel/Play
wait 1
screenshot garage
click Menu/GaragePanel/Next
wait 1
screenshot garage-car2
click Menu/GaragePanel/Prev
wait 1
click Menu/GaragePanel/Select
wait 0.8
screenshot panel-after-garage
click Menu/ModePanel/FreeMode
wait 0.6
screenshot panel-levels"

# A level's panels: paused, failed, and the two its finish shows.
level="set key CameraChecking 1
$noads
wait 2"
run level1-pause "--level 1 --car 1" "$level
click GamePlayButtons/PauseButton
wait 0.5
screenshot panel-pause"
run level1-fail "--level 1 --car 1" "$level
call @GamePlay GamePlay LevelFail
wait 0.6
screenshot panel-level-fail"
run level1-finish "--level 1 --car 1" "$level
call @GamePlay GamePlay LevelComplete
wait 2.5
screenshot panel-reward
click LevelUI/RewardPanel/Confirm
wait 3
screenshot panel-level-complete"

# Each level with the autopilot at the wheel, at 30 frames a second (half the frames to draw;
# every level still finishes), straight to the chase camera (no intro). Its finishing time
# comes from the same drive headless first.
fps=30
start="set key CameraChecking 1
set key coins 140"
for n in $levels; do
  printf '%s\nwait 300\n' "$start" >"$work/time.scenario"
  rm -rf "$work/times"
  t=$("$game" --headless --level "$n" --car $(((n - 1) % 4 + 1)) --autoplay --seed 1 --fps $fps \
    --data-dir "$work/times" --script "$work/time.scenario" 2>/dev/null |
    sed -n "s/^level $n: finished in \([0-9.]*\) s.*/\1/p")
  [ -n "$t" ] || t=40
  read -r mid late < <(awk -v t="$t" 'BEGIN { m = t / 2 - 1; printf "%.2f %.2f\n", m, t - 4 - m - 1 }')
  name=$(printf 'level%02d' "$n")
  run "$name" "--level $n --car $(((n - 1) % 4 + 1)) --autoplay --seed 1 --fps $fps" "$start
wait 1
screenshot $name-start
wait $mid
screenshot $name-mid
wait $late
screenshot $name-finish
wait 6
screenshot $name-complete"
done

python3 tools/contact-sheet.py "$out/contact-sheet.png" "${shots[@]}"
echo "$out/contact-sheet.png"
if [ "$readme" = yes ]; then
  cp "$out/menu.png" docs/screenshots/menu.png
  cp "$out/garage.png" docs/screenshots/garage.png
  cp "$out/level01-mid.png" docs/screenshots/level1.png
  cp "$out/level06-mid.png" docs/screenshots/level6.png
fi
