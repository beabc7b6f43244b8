#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
# Then runs the storage and history tests once more under AddressSanitizer and UBSan.
# Set PLIMSOR_SKIP_SANITIZE=1 to skip that second pass.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

export QT_QPA_PLATFORM=offscreen
cd "${PLIMSOR_BUILD_DIR:-$here/build}"
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600

if [ "${PLIMSOR_SKIP_SANITIZE:-0}" != "1" ]; then
  echo "== Sanitizer pass (address, undefined) =="
  asan="${PLIMSOR_ASAN_BUILD_DIR:-$here/build-asan}"
  PLIMSOR_BUILD_DIR="$asan" PLIMSOR_BUILD_TYPE=Debug PLIMSOR_TARGETS=sanitize_tests \
    "$here/scripts/build.sh" -DPLIMSOR_SANITIZE=ON -DPLIMSOR_BENCH=OFF
  cd "$asan"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 900 -L sanitize
fi
