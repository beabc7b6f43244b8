#!/usr/bin/env bash
# Times a cubic (Catmull-Rom) reduction of a 6000 x 4000 picture to 3000 x 2000, single-threaded, through the
# engine's kernel resampler (bench_resample_tool) and through ImageMagick, side by side with hyperfine, and prints
# the ratios ours / ImageMagick (the target for the resize is at most 0.5).
#
#  1. The whole command on PNG files: `convert in.png -filter Catrom -resize 3000x2000 out.png` against the tool
#     doing the same. Decoding and encoding PNG take most of either time.
#  2. The same on uncompressed BMP files, where the codecs cost little and the resize shows.
#  3. The resize alone: each side's decode + resize with no output written, minus its decode-only time.
# Then the two outputs are compared (PSNR), to show both did the same resample.
#
# Usage: bench/resample_vs_magick.sh [BUILD_DIR]   (a Release build with bench_resample_tool; needs hyperfine and
# ImageMagick; MAGICK_CONVERT names another convert, PLIMSOR_BENCH_RUNS the runs per command, default 5).
# The test pictures are made once, by the tool, into $PLIMSOR_BENCH_CACHE (default ~/.cache/plimsor-bench).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
tool="$build/bin/bench_resample_tool"
[ -x "$tool" ] || { echo "$tool not found: build the bench_resample_tool target (Release) first" >&2; exit 1; }
convert="${MAGICK_CONVERT:-convert}"
runs="${PLIMSOR_BENCH_RUNS:-5}"
cache="${PLIMSOR_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plimsor-bench}"
mkdir -p "$cache"
png="$cache/photo-6000x4000.png"
bmp="$cache/photo-6000x4000.bmp"
[ -s "$png" ] || "$tool" gen "$png" 6000 4000
[ -s "$bmp" ] || "$tool" gen "$bmp" 6000 4000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One thread for ImageMagick, as for the engine.
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
im="$convert -limit thread 1"

compare_pair() { # NAME OURS IMAGEMAGICK
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/$1.json" -n "plimsor $1" "$2" -n "imagemagick $1" "$3"
}
mean() { # JSON INDEX: the mean time in seconds of the INDEX-th command (1 or 2)
  sed -n 's/.*"mean": \([0-9.e+-]*\).*/\1/p' "$1" | sed -n "${2}p"
}

compare_pair png "$tool resize $png $work/ours.png 3000 2000" "$im $png -filter Catrom -resize 3000x2000 $work/im.png"
compare_pair bmp "$tool resize $bmp $work/ours.bmp 3000 2000" "$im $bmp -filter Catrom -resize 3000x2000 $work/im.bmp"
compare_pair decode+resize "$tool resize $bmp - 3000 2000" "$im $bmp -filter Catrom -resize 3000x2000 null:"
compare_pair decode "$tool decode $bmp" "$im $bmp null:"

ours_png=$(mean "$work/png.json" 1) im_png=$(mean "$work/png.json" 2)
ours_bmp=$(mean "$work/bmp.json" 1) im_bmp=$(mean "$work/bmp.json" 2)
ours_dr=$(mean "$work/decode+resize.json" 1) im_dr=$(mean "$work/decode+resize.json" 2)
ours_d=$(mean "$work/decode.json" 1) im_d=$(mean "$work/decode.json" 2)

echo
awk -v op="$ours_png" -v ip="$im_png" -v ob="$ours_bmp" -v ib="$im_bmp" \
    -v odr="$ours_dr" -v idr="$im_dr" -v od="$ours_d" -v id="$im_d" 'BEGIN {
  ors = odr - od; irs = idr - id
  printf "cubic 6000x4000 -> 3000x2000, one thread          ours      ImageMagick  ratio\n"
  printf "  whole command, PNG in and out               %7.3f s  %7.3f s     %.2f\n", op, ip, op / ip
  printf "  whole command, BMP in and out               %7.3f s  %7.3f s     %.2f\n", ob, ib, ob / ib
  printf "  resize alone (decode+resize - decode)       %7.3f s  %7.3f s     %.2f\n", ors, irs, ors / irs
  printf "  our resize against the whole PNG command    %7.3f s  %7.3f s     %.2f\n", ors, ip, ors / ip
}'
if command -v compare >/dev/null 2>&1; then
  psnr=$(compare -metric PSNR "$work/ours.bmp" "$work/im.bmp" null: 2>&1 || true)
  echo "  our result against ImageMagick's: PSNR $psnr dB"
fi
