#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version with emscripten, in stages:
#   (always)       the libraries the game links, from Debian's source packages, into a cache
#                  folder that later runs reuse (a stamp per library holds the version built);
#   (by default)   the game, into a static site (build/web: index.html, stuntdrive.js, .wasm,
#                  .data with the scenes and the font, the font's licence); serve that folder,
#                  e.g. python3 -m http.server -d build/web, and open index.html;
#   --core-tests   instead of the game: the engine core, the save store and the physics with
#                  their unit tests, then runs those tests under node;
#   --cached-only  installs, fetches and builds no library: uses the cache as it is, and
#                  exits 77 (a skip for ctest) when emscripten or the cache is missing.
# Nothing is downloaded but Debian's packages and source packages. Uses sudo when not root
# (only to install emscripten or to add the source lines apt needs).
#
#   tools/build-web.sh [--core-tests] [--cached-only] [--deps DIR] [--out DIR] [--site DIR] [-j N]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/web-deps"
out="$root/build/web-core"
site="$root/build/web"
game_out="$root/build/web-game"
jobs=4
core_tests=0
cached_only=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --core-tests) core_tests=1 ;;
    --cached-only) cached_only=1 ;;
    --deps) deps=$2; shift ;;
    --out) out=$2; shift ;;
    --site) site=$2; shift ;;
    -j) jobs=$2; shift ;;
    -j*) jobs=${1#-j} ;;
    -h|--help) sed -n '3,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build-web.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
prefix="$deps/prefix"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
# emcc's JavaScript optimiser needs Debian's acorn module, in /usr/share/nodejs, where a node
# that is not Debian's own does not look.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# Every stage says what it does and how long it took, so a slow CI run shows where the time went.
stage() {
  local name=$1
  shift
  local t0=$SECONDS
  echo "== $name"
  "$@"
  echo "== $name: done in $((SECONDS - t0)) s"
}

apt_updated=0
apt_update() {
  if [[ $apt_updated -eq 0 ]]; then
    $sudo apt-get update -q
    apt_updated=1
  fi
}

ensure_emscripten() {
  if command -v emcmake >/dev/null && command -v emcc >/dev/null; then
    echo "emscripten is installed: $(emcc --version | head -n 1)"
    return
  fi
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends emscripten
  emcc --version | head -n 1
}

# apt-get source needs deb-src entries. The new ones mirror the binary entries already
# configured (same archive, suites and keys), so nothing but Debian's archive is reached.
ensure_deb_src() {
  local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  if grep -qsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' "${lists[@]}"; then
    echo "apt already has source entries"
    return
  fi
  local made=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    if [[ ! -f $f ]] || ! grep -qs 'bookworm' "$f"; then continue; fi
    sed -E 's/^Types:.*/Types: deb-src/' "$f" | $sudo tee "/etc/apt/sources.list.d/stuntdrive-src-$(basename "$f")" >/dev/null
    echo "added source entries beside $f"
    made=1
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [[ ! -f $f ]] || ! grep -qsE '^[[:space:]]*deb[[:space:]].*bookworm' "$f"; then continue; fi
    grep -E '^[[:space:]]*deb[[:space:]].*bookworm' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' |
      $sudo tee "/etc/apt/sources.list.d/stuntdrive-src-$(basename "$f" .list).list" >/dev/null
    echo "added source lines beside $f"
    made=1
  done
  if [[ $made -eq 0 ]]; then
    echo "build-web.sh: no bookworm entry in apt's sources to add source lines for" >&2
    exit 1
  fi
  apt_updated=0
  apt_update
}

# The versions of a source package that apt knows, newest first. The newest may be listed by
# a suite whose pool does not have it (yet); build_dep then takes the next.
source_versions() {
  local v sorted=() i
  for v in $(apt-cache showsrc "$1" 2>/dev/null | awk -v p="$1" '/^Package:/{ok=($2==p)} ok&&/^Version:/{print $2}' | sort -u); do
    i=${#sorted[@]}
    sorted+=("$v")
    while [[ $i -gt 0 ]] && dpkg --compare-versions "${sorted[i-1]}" lt "$v"; do
      sorted[i]=${sorted[i-1]}
      sorted[i-1]=$v
      i=$((i - 1))
    done
  done
  echo "${sorted[@]}"
}

# Unpacks one version of a source package under $deps/src; fails when apt cannot fetch it.
fetch_source() {
  local pkg=$1 version=$2
  # No epoch in the folder's name: CMake cannot build in a path with a colon.
  local dir="$deps/src/$pkg-${version#*:}" tmp="$deps/src/tmp-$pkg"
  [[ -d $dir ]] && return 0
  rm -rf "$tmp"
  mkdir -p "$tmp"
  if ! (cd "$tmp" && apt-get source -q "$pkg=$version" >"$deps/logs/$pkg.fetch.log" 2>&1); then
    rm -rf "$tmp"
    return 1
  fi
  mv "$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir"
  rm -rf "$tmp"
}

# Builds a source package unless its stamp already holds the newest version apt can fetch.
build_dep() {
  local pkg=$1 builder=$2
  local versions version stamp="$deps/stamps/$pkg"
  read -r -a versions <<<"$(source_versions "$pkg")"
  if [[ ${#versions[@]} -eq 0 ]]; then
    echo "build-web.sh: apt has no source package '$pkg'" >&2
    exit 1
  fi
  # A library whose way of building changed says so in its recipe tag, so that a cache built
  # the old way is built again.
  local recipe_var="recipe_${pkg//-/_}" recipe=""
  recipe=${!recipe_var:-}
  for version in "${versions[@]}"; do
    if [[ -f $stamp && $(cat "$stamp") == "$version${recipe:+ $recipe}" ]]; then
      echo "$pkg $version: built already (stamp $stamp)"
      return
    fi
    if fetch_source "$pkg" "$version"; then
      local t0=$SECONDS src="$deps/src/$pkg-${version#*:}"
      echo "$pkg $version: building from $src"
      # A function called as `f || handler` runs with set -e off, so the builder runs as a
      # plain statement in a subshell that stops at its first failing step.
      local rc=0
      set +e
      (set -e; "$builder" "$src" "$deps/work/$pkg") >"$deps/logs/$pkg.log" 2>&1
      rc=$?
      set -e
      if [[ $rc -ne 0 ]]; then
        echo "build-web.sh: building $pkg failed; the end of $deps/logs/$pkg.log:" >&2
        tail -n 30 "$deps/logs/$pkg.log" >&2
        exit 1
      fi
      echo "$version${recipe:+ $recipe}" >"$stamp"
      echo "$pkg $version: built in $((SECONDS - t0)) s"
      return
    fi
    echo "$pkg $version: apt could not fetch it ($deps/logs/$pkg.fetch.log)"
  done
  echo "build-web.sh: no version of $pkg could be fetched" >&2
  exit 1
}

# Static libraries only, built for size and installed under one prefix the game's build finds.
cmake_dep() {
  local src=$1 work=$2
  shift 2
  rm -rf "$work"
  emcmake cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$work" -j "$jobs"
  cmake --install "$work"
}

# The browser build draws only our own TTF: no compressed fonts, PNG glyphs or shaping. Without
# a system zlib FreeType would compile its own copy of zlib's inflate, whose names clash with
# the zlib the game links; with the gzip option taken out of its options header (in the cache's
# unpacked copy of the source) it has none.
recipe_freetype="no-gzip"
build_freetype() {
  local src=$1 work=$2
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* no gzip-compressed fonts (build-web.sh) */|' \
    "$src/include/freetype/config/ftoption.h"
  cmake_dep "$src" "$work" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2() {
  cmake_dep "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_libsdl2_ttf() {
  cmake_dep "$1" "$2" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
}

build_bullet() {
  # Single precision and the same libraries as Debian's libbullet-dev, so both builds step
  # the same physics.
  cmake_dep "$1" "$2" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=ON \
    -DBUILD_BULLET3=OFF
}

build_sqlite3() {
  local src=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  # Debian ships SQLite's full tree: the single-file amalgamation is generated natively (it is
  # plain C text), then compiled with emscripten. No threads in the browser's main thread.
  (cd "$work" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c sqlite3.h)
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  emar rcs "$work/libsqlite3.a" "$work/sqlite3.o"
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  cp "$work/libsqlite3.a" "$prefix/lib/"
  cp "$work/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp "$work/sqlite3.h" "$prefix/include/"
  local version
  version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$work/sqlite3.h")
  cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine (emscripten build)
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

build_zlib() {
  local src=$1 work=$2
  # Debian's tree lacks the Windows resource file its CMake list names; its own configure
  # builds in the source tree, so it runs on a copy.
  rm -rf "$work"
  cp -r "$src" "$work"
  (cd "$work" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
    emmake make install)
}

build_googletest() {
  cmake_dep "$1" "$2" -Dgtest_disable_pthreads=ON -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
}

# nlohmann-json and glm are headers only: the system's are used as they are, seen from the
# prefix (with their CMake package files beside them) so that the build looks nowhere else.
link_headers() {
  local name cfg
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  for name in nlohmann glm; do
    [[ -d /usr/include/$name ]] || {
      echo "build-web.sh: /usr/include/$name is missing (tools/install-deps.sh installs it)" >&2
      exit 1
    }
    ln -sfn "/usr/include/$name" "$prefix/include/$name"
  done
  for cfg in nlohmann_json glm; do
    rm -rf "$prefix/share/cmake/$cfg"
    cp -r "/usr/share/cmake/$cfg" "$prefix/share/cmake/$cfg"
  done
  echo "nlohmann-json and glm: the system headers, linked into $prefix/include"
}

deps_stage() {
  link_headers
  mkdir -p "$deps/src" "$deps/work" "$deps/stamps" "$deps/logs" "$prefix"
  local pkg
  for pkg in "${dep_packages[@]}"; do
    build_dep "$pkg" "build_${pkg//-/_}"
  done
}

# The engine core, the save store and the physics with their unit tests, run under node. The
# window and the GL renderer are not part of this build yet. save_store_test is left out: its
# disk-full and process cases mount file systems and start processes, which node's emscripten
# runtime cannot.
core_targets=(engine_test run_records_test wal_checkpointer_test save_progress_test physics_test
  track_shape_test)

core_build() {
  # Node 18 and later have fetch(), which this emscripten's loader then tries on the .wasm
  # file's path; without it the loader reads the file from disk.
  emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DSTUNTDRIVE_WERROR=ON -DSTUNTDRIVE_TEST_PCH=OFF ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
  cmake --build "$out" -j "$jobs" --target "${core_targets[@]}"
}

core_run() {
  local failed=() t exe
  for t in "${core_targets[@]}"; do
    exe=$(find "$out/tests" -name "$t.js" | head -n 1)
    # Each program's closing lines; the whole output when it fails.
    if (cd "$(dirname "$exe")" && node --no-experimental-fetch "$exe") >"$out/$t.log" 2>&1; then
      awk -v t="$t" '/^\[  PASSED  \] [0-9]+ test/ { p = $4 } /^\[  SKIPPED \] [0-9]+ test/ { s = $4 }
        END { printf "%s: %d passed, %d skipped\n", t, p, s }' "$out/$t.log"
    else
      echo "$t: FAILED; its output:"
      grep -vE '^\[ +(RUN|OK) +\]' "$out/$t.log" | tail -n 40
      failed+=("$t")
    fi
  done
  if [[ ${#failed[@]} -gt 0 ]]; then
    echo "build-web.sh: failed under node: ${failed[*]}" >&2
    exit 1
  fi
  echo "all ${#core_targets[@]} core test programs passed under node"
}

# The game as a page's script: the same sources, with the browser's entry point (app/web_main.cpp)
# and no tests.
game_build() {
  emcmake cmake -S "$root" -B "$game_out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_TESTING=OFF \
    -DSTUNTDRIVE_WERROR=ON ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
  cmake --build "$game_out" -j "$jobs" --target stuntdrive
}

# The site: the page, the game's script, its WebAssembly and data, and the licence of the font
# the data carries.
site_assemble() {
  rm -rf "$site"
  mkdir -p "$site"
  cp "$root/platform/web/index.html" "$site/"
  local f
  for f in stuntdrive.js stuntdrive.wasm stuntdrive.data; do
    cp "$game_out/app/$f" "$site/"
  done
  cp /usr/share/doc/fonts-dejavu-core/copyright "$site/DejaVu-LICENSE.txt"
  local wasm data
  wasm=$(gzip -9c "$site/stuntdrive.wasm" | wc -c)
  data=$(gzip -9c "$site/stuntdrive.data" | wc -c)
  echo "site in $site: $(du -sh "$site" | cut -f1); gzip: .wasm $((wasm / 1024)) KiB, .data $((data / 1024)) KiB"
}

dep_packages=(freetype libsdl2 libsdl2-ttf bullet sqlite3 zlib googletest)

if [[ $cached_only -eq 1 ]]; then
  missing=()
  command -v emcmake >/dev/null || missing+=("emscripten")
  for pkg in "${dep_packages[@]}"; do
    [[ -f $deps/stamps/$pkg ]] || missing+=("$pkg")
  done
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "skipped: no emscripten build of ${missing[*]} in $deps; tools/build-web.sh makes it"
    exit 77
  fi
  echo "using the dependency cache in $deps as it is"
else
  stage "emscripten" ensure_emscripten
  stage "apt source entries" ensure_deb_src
  stage "dependencies into $deps" deps_stage
fi
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""
if [[ $core_tests -eq 1 ]]; then
  stage "core build in $out" core_build
  stage "core tests under node" core_run
else
  stage "game build in $game_out" game_build
  stage "site in $site" site_assemble
fi
