#!/usr/bin/env bash
# Runs the image tests as other processors would, through qemu-user (Debian package qemu-user), to show that the
# pictures the engine makes do not depend on the CPU vendor or on the SIMD path a library picks at run time.
#
#   scripts/check-cpu-models.sh [BIN_DIR] [MODEL ...]
#
# BIN_DIR (where the test programs and plimsor-cli are) defaults to build/bin; the models default to Nehalem (SSE4.2 only), Haswell (AVX2, FMA), EPYC and max (all
# that qemu emulates). GTEST_FILTER narrows the tests (default: every test of the document and engine libraries and
# the command-line golden renders). Exits non-zero when any test fails under any model.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$here/build/bin}"
shift || true
models=("$@")
[ ${#models[@]} -gt 0 ] || models=(Nehalem Haswell EPYC max)
command -v qemu-x86_64 >/dev/null || { echo "qemu-x86_64 is missing: apt-get install qemu-user" >&2; exit 2; }

export QT_QPA_PLATFORM=offscreen
failed=()
for model in "${models[@]}"; do
  for suite in test_document test_engine test_app; do
    filter="${GTEST_FILTER:-*}"
    # The command-line tests start plimsor-cli; only its golden renders are about pixels.
    [ "$suite" = test_app ] && filter="${GTEST_FILTER:-CliProject.Render*:CliShape.*:PlimsorCliImage.*:PlimsorCliFilter.*}"
    # The command-line tests themselves run natively (qemu-user cannot start child processes the way Qt does) and
    # start plimsor-cli under qemu; the library tests run under qemu as a whole.
    runner=(qemu-x86_64 -cpu "$model")
    [ "$suite" = test_app ] && runner=()
    echo "== $model: $suite ($filter)"
    if ! PLIMSOR_CLI_WRAPPER="qemu-x86_64 -cpu $model" \
        "${runner[@]}" "$bin/$suite" --gtest_brief=1 --gtest_filter="$filter" 2>&1 |
        grep -E "^\[  (PASSED|FAILED) |Failure|differ"; then
      failed+=("$model:$suite")
    fi
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed under: ${failed[*]}" >&2
  exit 1
fi
echo "all models agree with the golden images"
