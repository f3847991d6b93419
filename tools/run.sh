#!/usr/bin/env bash
# Builds the game and starts it: a window where there is a display, the headless demo where
# there is none. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display, so no window; for the window run this from a desktop session, or under a virtual one: xvfb-run -a tools/run.sh --seconds 10 --screenshot shot.png"
  exec build/default/app/stuntdrive --headless --seconds 10 "$@"
fi
exec build/default/app/stuntdrive "$@"
