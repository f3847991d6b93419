#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one scenario headless in a fresh data folder; exits with the game's exit code.
# A line "# args: ..." in the scenario adds flags (e.g. --level 3 --car 1, --scene FILE);
# a line "# expect-exit: N" says which exit code the test wants (default 0).
set -uo pipefail
exe="$1"
scenario="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
args=$(sed -n 's/^# args: *//p' "$scenario" | head -n 1)
want=$(sed -n 's/^# expect-exit: *//p' "$scenario" | head -n 1)
# shellcheck disable=SC2086 # the args line is a list of flags
"$exe" --headless --data-dir "$dir" $args --script "$scenario"
rc=$?
if [ "$rc" -ne "${want:-0}" ]; then
  echo "run-scenario: $scenario exited $rc, expected ${want:-0}" >&2
  exit 1
fi
exit 0
