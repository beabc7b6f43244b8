#!/usr/bin/env bash
# Runs the benchmarks on an already built tree and prints the figures the project tracks. Build it in Release first:
#   PLIMSOR_BUILD_DIR=build-rel PLIMSOR_BUILD_TYPE=Release ./scripts/build.sh && bench/run_benchmarks.sh build-rel
# Usage: bench/run_benchmarks.sh [BUILD_DIR]   (needs hyperfine, zip, unzip, vipsthumbnail, ImageMagick)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

median() { # real time of the named aggregate in a Google Benchmark JSON file
  grep -A8 "\"name\": \"$2_median\"" "$1" | sed -n 's/.*"real_time": \([0-9.e+-]*\).*/\1/p' | head -1
}

echo "== Tag trees =="
"$build/bin/bench_son" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json
awk -v l="$(median "$out" BM_SonLoad)" -v b="$(median "$out" BM_XmlBareParse)" \
  'BEGIN { printf "tag-tree load / bare XML parse: %.2f\n", l / b }'

echo "== Archives =="
"$here/bench/archive_vs_zip.sh" "$build"

echo "== Resampling =="
"$build/bin/bench_resample" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
"$here/bench/resample_vs_magick.sh" "$build"

echo "== Decoding for a size =="
"$here/bench/bench_decode.sh" "$build"

echo "== Soft shadows =="
"$build/bin/bench_shadow" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

echo "== Pages =="
"$here/bench/page_vs_vips.sh" "$build"

for extra in bench_shape bench_filter bench_page bench_collage_dialog bench_page_list bench_shape_dialog; do
  if [ -x "$build/bin/$extra" ]; then
    echo "== ${extra#bench_} =="
    "$build/bin/$extra" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
  fi
done

echo "== Start-up =="
"$here/bench/startup.sh" "$build"
