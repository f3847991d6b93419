#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game and starts it: a window where there is a display, the headless demo where
# there is none (the autopilot plays all twenty levels). Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
# The game alone: the tests, benchmarks and fuzz replays are tools/test.sh's.
cmake --build --preset default --target stuntdrive
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The autopilot plays levels 1 to 20 from a fresh save and tells how each went.
  echo "run.sh: no display, so the headless demo; for the window run this from a desktop session, or under a virtual one: xvfb-run -a tools/run.sh --seconds 10 --screenshot shot.png"
  demo_save="$(mktemp -d)"
  trap 'rm -rf "$demo_save"' EXIT
  build/default/app/stuntdrive --headless --autoplay --data-dir "$demo_save" "$@"
  exit
fi
exec build/default/app/stuntdrive "$@"
