#!/usr/bin/env bash
# Times plimsor-cli filter on a 12-megapixel JPEG (4000 x 3000) with hyperfine and prints the ratios the project
# tracks:
#  1. The blur against `vips gaussblur … 8` and ImageMagick `convert -blur 0x8` on the same file. Our kernel
#     (r - |d|)^2 has a standard deviation of about r / sqrt(10), so sigma 8 is radius 25: Radius 25 / 140 of the
#     half perimeter (7000 × 2 / 100). Goal: at most 1.5 × vips. The blur at radius 100 shows the time is flat in
#     the radius.
#  2. Every point filter (lightness, contrast, grey scale, BCS, HSL) against a plain decode + encode of the same
#     file (`plimsor-cli image convert`). Goal: at most 1.5 ×.
#  3. A list of the five point filters against the decode + encode.
#
# Usage: bench/filter_vs_vips.sh [BUILD_DIR]   (a Release build with plimsor-cli; needs hyperfine, vips and
# ImageMagick; PLIMSOR_BENCH_RUNS the runs per command, default 5). The test photo is made once with ImageMagick
# into $PLIMSOR_BENCH_CACHE (default ~/.cache/plimsor-bench).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cli="$build/bin/plimsor-cli"
[ -x "$cli" ] || { echo "$cli not found: build plimsor-cli (Release) first" >&2; exit 1; }
runs="${PLIMSOR_BENCH_RUNS:-5}"
cache="${PLIMSOR_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plimsor-bench}"
mkdir -p "$cache"
jpg="$cache/filter-photo-4000x3000.jpg"
if [ ! -s "$jpg" ]; then
  convert -size 1000x750 plasma:fractal -blur 0x2 -resize 4000x3000! \( -size 4000x3000 xc:gray +noise Gaussian \) \
    -compose overlay -composite -quality 90 "$jpg"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export OMP_NUM_THREADS="$(nproc)"

mean() { # mean time of command number $2 (0-based) in hyperfine JSON $1
  python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['mean'])" "$1" "$2"
}

radius25="$(python3 -c 'print(str(25 / 140).replace(".", ","))')"
radius100="$(python3 -c 'print(str(100 / 140).replace(".", ","))')"

echo "== Blur (12 MP JPEG) =="
hyperfine --runs "$runs" --warmup 1 --export-json "$work/blur.json" \
  -n "vips gaussblur 8" "vips gaussblur '$jpg' '$work/v.jpg' 8" \
  -n "convert -blur 0x8" "convert '$jpg' -blur 0x8 '$work/m.jpg'" \
  -n "plimsor blur r25" "'$cli' filter '$jpg' '$work/p.jpg' --filter 'GausianBlurFilter:Radius=$radius25'" \
  -n "plimsor blur r100" "'$cli' filter '$jpg' '$work/p.jpg' --filter 'GausianBlurFilter:Radius=$radius100'"
awk -v v="$(mean "$work/blur.json" 0)" -v m="$(mean "$work/blur.json" 1)" -v p="$(mean "$work/blur.json" 2)" \
    -v q="$(mean "$work/blur.json" 3)" 'BEGIN {
  printf "blur r25 / vips gaussblur: %.2f (goal <= 1.5)\n", p / v
  printf "blur r25 / convert -blur 0x8: %.2f\n", p / m
  printf "blur r100 / blur r25: %.2f (flat in the radius: about 1)\n", q / p }'

echo "== Point filters against decode + encode (12 MP JPEG) =="
args=(-n "decode + encode" "'$cli' image convert '$jpg' '$work/c.jpg'")
for f in LightnessFilter:Amount=60 ContrastFilter:Amount=60 GrayScaleFilter BCSCorrectFilter HSLCorrectFilter; do
  args+=(-n "${f%%:*}" "'$cli' filter '$jpg' '$work/f.jpg' --filter '$f'")
done
args+=(-n "five filters" "'$cli' filter '$jpg' '$work/f.jpg' --filter LightnessFilter:Amount=60 --filter ContrastFilter:Amount=60 --filter GrayScaleFilter --filter BCSCorrectFilter --filter HSLCorrectFilter")
hyperfine --runs "$runs" --warmup 1 --export-json "$work/point.json" "${args[@]}"
base="$(mean "$work/point.json" 0)"
for i in 1 2 3 4 5 6; do
  name="$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][$i]['command'])" "$work/point.json")"
  awk -v t="$(mean "$work/point.json" $i)" -v b="$base" -v n="$name" \
    'BEGIN { printf "%s / decode + encode: %.2f (goal <= 1.5 for one filter)\n", n, t / b }'
done
