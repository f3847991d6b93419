#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the desktop icon's PNG sizes from packaging/stuntdrive.svg (the design the window
# icon follows) into packaging/icons/NxN.png; run after changing the SVG and commit the PNGs.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "make-icons: needs rsvg-convert (librsvg2-bin)" >&2; exit 1; }
mkdir -p packaging/icons
for n in 32 48 64 128 256; do
  rsvg-convert -w "$n" -h "$n" packaging/stuntdrive.svg -o "packaging/icons/${n}x${n}.png"
  echo "packaging/icons/${n}x${n}.png"
done
