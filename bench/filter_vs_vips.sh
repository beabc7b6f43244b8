#!/usr/bin/env bash
# Times plimsor-cli filter and image convert on a 16-megapixel photo (5312 x 2988, JPEG and PNG) against libvips,
# side by side in one run (hyperfine for the wall time, /usr/bin/time for the peak memory), and prints the ratios
# the project tracks:
#  1. A blur of about 20 pixels (Radius 0.12 of the half perimeter: 0.12 × 16600 / 100 = 20) against
#     `vips gaussblur … 8`, JPEG in and out. Goal: at most 1.0 × the time and 2 × the peak memory. The same blur at
#     radius 100 shows the time is flat in the radius.
#  2. Point filters on the JPEG against the bare decode + encode `vips copy in.jpg out.jpg`. Goal: at most 1.2 ×.
#  3. A point filter PNG → PNG against `vips copy in.png out.png`. Goal: at most 1.0 ×.
#  4. `image convert in.jpg out.png --size 1500x1000 --fit` against `vipsthumbnail in.jpg --size 1500x1000 -o
#     out.png`. Goal: at most 1.0 ×.
#  5. For reference: ImageMagick's blur and our own decode + encode (`image convert in.jpg out.jpg`).
#
# Usage: bench/filter_vs_vips.sh [BUILD_DIR]   (a Release build with plimsor-cli; needs hyperfine, vips and
# ImageMagick; PLIMSOR_BENCH_RUNS the runs per command, default 5). The test photo is made once, reproducibly (a
# seeded plasma with noise), into $PLIMSOR_BENCH_CACHE (default ~/.cache/plimsor-bench).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cli="$build/bin/plimsor-cli"
[ -x "$cli" ] || { echo "$cli not found: build plimsor-cli (Release) first" >&2; exit 1; }
runs="${PLIMSOR_BENCH_RUNS:-5}"
cache="${PLIMSOR_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plimsor-bench}"
mkdir -p "$cache"
jpg="$cache/filter-photo-5312x2988.jpg"
png="$cache/filter-photo-5312x2988.png"
if [ ! -s "$jpg" ]; then
  convert -seed 22 -size 1328x747 plasma:fractal -blur 0x2 -resize 5312x2988! \
    \( -size 5312x2988 xc:gray -seed 23 +noise Gaussian \) -compose overlay -composite -quality 90 "$jpg"
fi
[ -s "$png" ] || vips copy "$jpg" "$png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export OMP_NUM_THREADS="$(nproc)"

mean() { # mean time of command number $2 (0-based) in hyperfine JSON $1
  python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['mean'])" "$1" "$2"
}
peak() { # peak resident memory in KB of the command "$@" (the largest of three runs)
  local best=0 m
  for _ in 1 2 3; do
    m=$(/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1)
    [ "$m" -gt "$best" ] && best=$m
  done
  echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

r20="0,12"
r100="$(python3 -c 'print(str(100 / 166).replace(".", ","))')"

echo "== 1. Blur of about 20 px (16 MP JPEG) =="
hyperfine --runs "$runs" --warmup 1 --export-json "$work/blur.json" \
  -n "vips gaussblur 8" "vips gaussblur '$jpg' '$work/v.jpg' 8" \
  -n "plimsor blur r20" "'$cli' filter '$jpg' '$work/p.jpg' --filter 'GausianBlurFilter:Radius=$r20'" \
  -n "plimsor blur r100" "'$cli' filter '$jpg' '$work/p.jpg' --filter 'GausianBlurFilter:Radius=$r100'" \
  -n "convert -blur 0x8" "convert '$jpg' -blur 0x8 '$work/m.jpg'"
mem_vips=$(peak vips gaussblur "$jpg" "$work/v.jpg" 8)
mem_ours=$(peak "$cli" filter "$jpg" "$work/p.jpg" --filter "GausianBlurFilter:Radius=$r20")

echo "== 2.–4. Point filters, PNG and convert =="
args=(-n "vips copy jpg" "vips copy '$jpg' '$work/c.jpg'"
      -n "plimsor decode + encode jpg" "'$cli' image convert '$jpg' '$work/c2.jpg'")
filters=(NegativeFilter LightnessFilter:Amount=60 ContrastFilter:Amount=60 GrayScaleFilter BCSCorrectFilter
         HSLCorrectFilter)
for f in "${filters[@]}"; do
  args+=(-n "${f%%:*}" "'$cli' filter '$jpg' '$work/f.jpg' --filter '$f'")
done
args+=(-n "vips copy png" "vips copy '$png' '$work/c.png'"
       -n "NegativeFilter png" "'$cli' filter '$png' '$work/f.png' --filter NegativeFilter"
       -n "vipsthumbnail to png" "vipsthumbnail '$jpg' --size 1500x1000 -o '$work/t.png'"
       -n "image convert to png" "'$cli' image convert '$jpg' '$work/t2.png' --size 1500x1000 --fit")
hyperfine --runs "$runs" --warmup 1 --export-json "$work/point.json" "${args[@]}"

nf=${#filters[@]}
echo
echo "Results (means of $runs runs; memory: peak resident set)"
printf "  blur r20 / vips gaussblur:        %s (goal <= 1.0)\n" "$(ratio "$(mean "$work/blur.json" 1)" "$(mean "$work/blur.json" 0)")"
printf "  blur r20 peak memory / vips':     %s (goal <= 2.0; %d MB against %d MB)\n" "$(ratio "$mem_ours" "$mem_vips")" \
  $((mem_ours / 1024)) $((mem_vips / 1024))
printf "  blur r100 / blur r20:             %s (flat in the radius: about 1)\n" "$(ratio "$(mean "$work/blur.json" 2)" "$(mean "$work/blur.json" 1)")"
printf "  blur r20 / convert -blur 0x8:     %s\n" "$(ratio "$(mean "$work/blur.json" 1)" "$(mean "$work/blur.json" 3)")"
base="$(mean "$work/point.json" 0)"
printf "  our decode + encode / vips copy:  %s\n" "$(ratio "$(mean "$work/point.json" 1)" "$base")"
for i in $(seq 0 $((nf - 1))); do
  printf "  %-32s  %s (goal <= 1.2)\n" "${filters[$i]%%:*} / vips copy:" "$(ratio "$(mean "$work/point.json" $((i + 2)))" "$base")"
done
printf "  NegativeFilter png / vips copy:   %s (goal <= 1.0)\n" \
  "$(ratio "$(mean "$work/point.json" $((nf + 3)))" "$(mean "$work/point.json" $((nf + 2)))")"
printf "  convert to png / vipsthumbnail:   %s (goal <= 1.0)\n" \
  "$(ratio "$(mean "$work/point.json" $((nf + 5)))" "$(mean "$work/point.json" $((nf + 4)))")"
printf "  PNG sizes: ours %d KB, vips %d KB\n" $(($(stat -c %s "$work/f.png") / 1024)) $(($(stat -c %s "$work/c.png") / 1024))
