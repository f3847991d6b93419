#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test. With "sanitize" it builds and tests under
# AddressSanitizer and UndefinedBehaviorSanitizer instead. Prints each stage's wall time, the
# seed the randomised tests used and the ten slowest tests.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
jobs="$(nproc)"
# Tests wait on processes, files and the virtual display as much as on the cores: on two cores
# six at a time keep both busy where four left them idle behind the window tests.
test_jobs=$((jobs + 4))

# One seed for every randomised test of the run, printed, so that a failure replays with
# STUNTDRIVE_TEST_SEED=N tools/test.sh.
export STUNTDRIVE_TEST_SEED="${STUNTDRIVE_TEST_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"

# stage NAME COMMAND...: runs the command, then says how long it took; with STUNTDRIVE_STAGE_LOG
# set (CI does) the line is also appended there for a summary at the end.
stage() {
  local name="$1" start end
  shift
  echo "== $name"
  start=$(date +%s)
  "$@"
  end=$(date +%s)
  echo "== $name: $((end - start)) s"
  if [ -n "${STUNTDRIVE_STAGE_LOG:-}" ]; then
    printf '%-28s %5d s\n' "$name" "$((end - start))" >>"$STUNTDRIVE_STAGE_LOG"
  fi
}

# The ten slowest tests of the last run, from CTest's JUnit report.
slowest() {
  python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
cases = [(float(c.get("time", 0)), c.get("name", "?")) for c in ET.parse(sys.argv[1]).iter("testcase")]
print("slowest tests:")
for t, name in sorted(cases, reverse=True)[:10]:
    print(f"  {t:8.2f} s  {name}")
PY
}

# A test that forgets --data-dir must not open, lock or move aside the player's own save, nor
# write the player's settings: the tests get a home of their own.
export XDG_DATA_HOME="$PWD/build/test-home/data" XDG_CONFIG_HOME="$PWD/build/test-home/config"
export XDG_CACHE_HOME="$PWD/build/test-home/cache"  # the roads' collision trees
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

stage "install dependencies" tools/install-deps.sh
# ccache, where there is one, makes a rebuild on the same machine cheap, from any clone: paths
# are hashed relative to the source tree.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  # The test programs' shared precompiled header is cached only when ccache may trust it.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
echo "test seed: $STUNTDRIVE_TEST_SEED, $jobs cores"
stage "configure ($preset)" cmake --preset "$preset" "${launcher[@]}"
stage "build ($preset)" cmake --build --preset "$preset" -j "$jobs"
build="build/$preset"
ctest_args=(--preset "$preset" -j "$test_jobs")
if [ "$preset" = default ]; then
  # The packager's Release build, on its own so that its progress shows.
  stage "install test" ctest --preset default -L install --output-on-failure -V
  # Two more Release builds from scratch (minutes on a small machine): asked for with
  # STUNTDRIVE_REPRO=1, as before a release.
  if [ "${STUNTDRIVE_REPRO:-0}" = 1 ]; then
    stage "reproducible build test" ctest --preset default -L repro --output-on-failure
  fi
  ctest_args+=(-LE "install|repro")
fi
status=0
stage "tests ($preset)" ctest "${ctest_args[@]}" --output-junit junit.xml || status=$?
slowest "$build/junit.xml" || true
echo "test seed: $STUNTDRIVE_TEST_SEED"
exit "$status"
