#!/usr/bin/env bash
# Times making a 1500 x 1000 JPEG from a 24-megapixel photo (6000 x 4000, quality 90): plimsor-cli's
# `image convert --size 1500x1000 --fit` against `vipsthumbnail` and ImageMagick's `convert -resize`, with
# hyperfine, and prints the two ratios (targets: at most 1.2 x vipsthumbnail, at most 0.25 x convert).
# plimsor-cli's start-up is part of its time, as a user running it sees it.
# Usage: bench/bench_decode.sh [BUILD_DIR]   (a Release build; needs hyperfine, vipsthumbnail, convert)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cli="$build/bin/plimsor-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for tool in hyperfine vipsthumbnail convert; do
  command -v "$tool" >/dev/null || { echo "bench_decode.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench_decode.sh: no $cli (build plimsor-cli first)" >&2; exit 1; }

# A photo-like test picture: plasma fractal noise, fixed seed, with fine detail so the encoder has work to do.
convert -seed 7 -size 6000x4000 plasma:fractal -blur 0x1 -quality 90 "$work/big.jpg"
ls -l "$work/big.jpg" | awk '{printf "input: 6000 x 4000 JPEG, %d bytes\n", $5}'

cd "$work"
hyperfine --warmup 2 --runs 15 --export-json "$work/times.json" \
  -n plimsor-cli "$cli image convert big.jpg out.jpg --size 1500x1000 --fit" \
  -n vipsthumbnail "vipsthumbnail big.jpg -s 1500x1000 -o out_vips.jpg" \
  -n convert "convert big.jpg -resize 1500x1000 out_im.jpg"
"$cli" image convert big.jpg out.jpg --size 1500x1000 --fit

mean() { # mean time in seconds of the Nth command
  sed -n 's/.*"mean": \([0-9.e-]*\).*/\1/p' "$work/times.json" | sed -n "${1}p"
}
awk -v p="$(mean 1)" -v v="$(mean 2)" -v c="$(mean 3)" 'BEGIN {
  printf "plimsor-cli / vipsthumbnail: %.2f (target <= 1.2)\n", p / v
  printf "plimsor-cli / convert:       %.2f (target <= 0.25)\n", p / c
}'
