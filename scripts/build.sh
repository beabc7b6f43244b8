#!/usr/bin/env bash
# Configures and builds Plimsor into build/ (or $PLIMSOR_BUILD_DIR). Extra arguments go to cmake's configure step;
# PLIMSOR_TARGETS (space-separated) limits the build to those targets.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PLIMSOR_BUILD_DIR:-$here/build}"

args=(-S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${PLIMSOR_BUILD_TYPE:-RelWithDebInfo}")
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it, so a fresh clone in another folder (as CI makes) reuses
  # the cache of earlier builds.
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
fi
cmake "${args[@]}" "$@" >/dev/null
targets=()
for t in ${PLIMSOR_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
