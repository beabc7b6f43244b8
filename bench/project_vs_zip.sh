#!/usr/bin/env bash
# Project files against zip and unzip, with hyperfine: a 40-page A4 project holding 200 photos of about 5 MB saved
# (TGR32_CoreProject::Save, through bench_project_tool) against `zip -0 -r` of the same files, and loaded
# (TGR32_CoreProject::Load) against `unzip`; then `plimsor-cli render` of the sample collage at 300 dpi and of all
# 40 pages (time and peak memory: painting every page must not hold more than two pages' pixels).
#
# Usage: bench/project_vs_zip.sh [BUILD_DIR] [PHOTOS] [MB]   (a Release build with bench_project_tool and
# plimsor-cli; PLIMSOR_BENCH_RUNS runs per command, default 5). About PHOTOS x MB x 3 of disk space is used.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"; photos="${2:-200}"; mb="${3:-5}"
tool="$build/bin/bench_project_tool"; cli="$build/bin/plimsor-cli"
[ -x "$tool" ] || { echo "$tool not found: build the bench_project_tool target (Release) first" >&2; exit 1; }
runs="${PLIMSOR_BENCH_RUNS:-5}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
"$tool" photos "$work/photos" "$photos" "$mb"
"$tool" save "$work/photos" "$work/project.zpj"

hyperfine --warmup 1 --runs "$runs" --export-json "$work/save.json" \
  -n "save (40 pages, $photos photos)" "$tool save $work/photos $work/out.zpj" \
  -n "zip -0 -r" "rm -f $work/z.zip && cd $work/photos && zip -0 -r -q $work/z.zip ."
hyperfine --warmup 1 --runs "$runs" --export-json "$work/load.json" \
  -n "load" "$tool load $work/project.zpj" \
  -n "unzip" "rm -rf $work/uz && unzip -q $work/project.zpj -d $work/uz"

mean() { sed -n 's/.*"mean": \([0-9.e+-]*\).*/\1/p' "$1" | sed -n "${2}p"; }
awk -v s="$(mean "$work/save.json" 1)" -v z="$(mean "$work/save.json" 2)" \
    -v l="$(mean "$work/load.json" 1)" -v u="$(mean "$work/load.json" 2)" 'BEGIN {
  printf "save %.3f s, zip -0 -r %.3f s: ratio %.2f (target <= 1.3)\n", s, z, s / z
  printf "load %.3f s, unzip %.3f s: ratio %.2f (target <= 1.3)\n", l, u, l / u
}'
/usr/bin/time -f "render of the sample collage at 300 dpi: %e s, peak %M KB" \
  "$cli" render "$here/tests/data/projects/collage.zpj" --page 1 --dpi 300 --out "$work/collage.png" >/dev/null
mkdir -p "$work/pages"
/usr/bin/time -f "render --page all of the 40-page A4 project at 300 dpi: %e s, peak %M KB (one A4 page at 300 dpi: 34 MB of pixels)" \
  "$cli" render "$work/project.zpj" --page all --out "$work/pages" --format jpg >/dev/null
