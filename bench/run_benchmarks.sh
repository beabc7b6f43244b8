#!/usr/bin/env bash
# Runs the benchmarks on an already built tree (./scripts/build.sh) and prints the figures the project tracks.
# Usage: bench/run_benchmarks.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

"$build/bin/bench_son" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json
# Tag-tree load against the bare XML parse of the same file, medians of one run.
load=$(grep -A8 '"name": "BM_SonLoad_median"' "$out" | sed -n 's/.*"real_time": \([0-9.e+-]*\).*/\1/p' | head -1)
bare=$(grep -A8 '"name": "BM_XmlBareParse_median"' "$out" | sed -n 's/.*"real_time": \([0-9.e+-]*\).*/\1/p' | head -1)
awk -v l="$load" -v b="$bare" 'BEGIN { printf "tag-tree load / bare XML parse: %.2f\n", l / b }'

"$here/bench/archive_vs_zip.sh" "$build"
