#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the packages the game, its tests and its benchmarks build with (and the validators the
# install test runs on the desktop entry and the metainfo), through apt (Debian,
# Ubuntu), dnf (Fedora) or pacman (Arch); skips what is already there. Uses sudo when not root.
# With none of those package managers it checks for the libraries through pkg-config and goes
# on when they are all found.
set -euo pipefail

if command -v apt-get >/dev/null && command -v dpkg-query >/dev/null; then
  manager=apt
  packages=(
    build-essential cmake ninja-build pkg-config
    libsqlite3-dev nlohmann-json3-dev libglm-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libgl-dev libepoxy-dev libbullet-dev
    zlib1g-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri
    python3 ccache mold appstream desktop-file-utils
  )
  installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
  install() { $sudo apt-get update && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "$@"; }
elif command -v dnf >/dev/null; then
  manager=dnf
  packages=(
    gcc-c++ cmake ninja-build pkgconf-pkg-config
    sqlite-devel json-devel glm-devel
    gtest-devel gmock-devel google-benchmark-devel
    SDL2-devel SDL2_ttf-devel fontconfig-devel mesa-libGL-devel libepoxy-devel bullet-devel
    zlib-devel dejavu-sans-fonts xorg-x11-server-Xvfb xorg-x11-xauth mesa-dri-drivers
    python3 ccache mold appstream desktop-file-utils
  )
  installed() { rpm -q "$1" >/dev/null 2>&1; }
  install() { $sudo dnf install -y "$@"; }
elif command -v pacman >/dev/null; then
  manager=pacman
  packages=(
    base-devel cmake ninja pkgconf
    sqlite nlohmann-json glm
    gtest benchmark
    sdl2 sdl2_ttf fontconfig libglvnd libepoxy bullet
    zlib ttf-dejavu xorg-server-xvfb xorg-xauth mesa
    python ccache mold appstream desktop-file-utils
  )
  installed() { pacman -Q "$1" >/dev/null 2>&1; }
  install() { $sudo pacman -S --needed --noconfirm "$@"; }
else
  # No package manager this script knows: fine when the libraries are there.
  missing=()
  for lib in sqlite3 sdl2 SDL2_ttf fontconfig epoxy bullet zlib; do
    pkg-config --exists "$lib" 2>/dev/null || missing+=("$lib")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: no apt, dnf or pacman here; the libraries are found, so nothing to do"
    exit 0
  fi
  echo "install-deps: no apt, dnf or pacman here, and these are not found: ${missing[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing with $manager: ${missing[*]}"
install "${missing[@]}"
