#!/usr/bin/env bash
# Collages from camera-sized photos, side by side in one run:
# 1. A grid: 24 photos of 12 megapixels (JPEG) in 6 x 4 cells of a 4800 x 3200 page, written as JPEG, by
#    `plimsor-cli collage ... --render` against the libvips pipeline doing the same (each photo shrunk on load and
#    cut to its cell by `vipsthumbnail --crop`, then `vips arrayjoin`). Targets: ours at most 1.0 × the pipeline's
#    wall time, our peak memory below 1 GB.
# 2. A mask collage of about 300 cells from 50 photos on an A4 page at 300 dpi (the shipped heart mask with cells of
#    4 per cent of the page), rendered as JPEG. Target: below 5 s.
#
# Usage: bench/collage_vs_vips.sh [BUILD_DIR]   (plimsor-cli and the Data folder built; PLIMSOR_BENCH_RUNS runs per
# command, default 5). The photos are made once with libvips, into $PLIMSOR_BENCH_CACHE/collage (default
# ~/.cache/plimsor-bench/collage).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cli="$build/bin/plimsor-cli"
[ -x "$cli" ] || { echo "$cli not found: build plimsor-cli first" >&2; exit 1; }
runs="${PLIMSOR_BENCH_RUNS:-5}"
cache="${PLIMSOR_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plimsor-bench}/collage"
mkdir -p "$cache/grid" "$cache/mask"

# Photo-like 4000 x 3000 pictures: smooth colour fields with grain, each one different, JPEG quality 90.
make_photo() {
  local out="$1" seed="$2" tmp
  [ -s "$out" ] && return
  tmp="$(mktemp -d)"
  vips gaussnoise "$tmp/n.v" 500 375 --mean 128 --sigma 60 --seed "$seed"
  vips gaussblur "$tmp/n.v" "$tmp/b.v" 6
  vips resize "$tmp/b.v" "$tmp/big.v" 8 --kernel linear
  vips gaussnoise "$tmp/g.v" 4000 3000 --mean 0 --sigma 9 --seed "$((seed + 1000))"
  vips add "$tmp/big.v" "$tmp/g.v" "$tmp/s.v"
  vips bandjoin "$tmp/s.v $tmp/big.v $tmp/s.v" "$tmp/c.v"
  vips cast "$tmp/c.v" "$out[Q=90]" uchar
  rm -rf "$tmp"
}
for i in $(seq -w 1 24); do make_photo "$cache/grid/photo$i.jpg" "$((10#$i))"; done
for i in $(seq -w 1 50); do
  if [ "$((10#$i))" -le 24 ]; then
    [ -e "$cache/mask/photo$i.jpg" ] || ln -s "$cache/grid/photo$i.jpg" "$cache/mask/photo$i.jpg"
  else
    make_photo "$cache/mask/photo$i.jpg" "$((10#$i))"
  fi
done
photos=("$cache"/grid/*.jpg)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The libvips pipeline: the 24 photos cut to 800 x 800 cells and joined six across.
vips_script="$work/vips.sh"
{
  echo "set -e"
  list=""
  for i in "${!photos[@]}"; do
    echo "vipsthumbnail '${photos[$i]}' --size 800x800 --crop -o '$work/cell$i.v'"
    list="$list $work/cell$i.v"
  done
  echo "vips arrayjoin '${list# }' '$work/vips.jpg[Q=90]' --across 6"
} >"$vips_script"
grid=("$cli" collage "$cache/grid" --grid 6x4 --size 4800x3200px --out "$work/grid.zpj" --render "$work/grid.jpg")
mask=("$cli" collage "$cache/mask" --mask "$build/bin/Data/Collage/Mask/Heart.png" --cell 4 --rotate 15 --seed 1
      --preset A4 --dpi 300 --out "$work/mask.zpj" --render "$work/mask.jpg")
"${grid[@]}" 2>&1 | sed -n 1p
"${mask[@]}" 2>&1 | sed -n 1p

hyperfine --warmup 1 --runs "$runs" --export-json "$work/collage.json" \
  -n "plimsor-cli collage, grid 6x4" "${grid[*]}" \
  -n "libvips pipeline, grid 6x4" "bash $vips_script" \
  -n "plimsor-cli collage, mask (A4 300 dpi)" "${mask[*]}"

mean() { sed -n 's/.*"mean": \([0-9.e+-]*\).*/\1/p' "$work/collage.json" | sed -n "${1}p"; }
# CPU seconds (user + system) of a command's mean run: on a shared machine the wall times above depend on the
# load, the CPU time much less.
cpu() {
  local user system
  user=$(sed -n 's/.*"user": \([0-9.e+-]*\).*/\1/p' "$work/collage.json" | sed -n "${1}p")
  system=$(sed -n 's/.*"system": \([0-9.e+-]*\).*/\1/p' "$work/collage.json" | sed -n "${1}p")
  awk -v u="$user" -v s="$system" 'BEGIN { print u + s }'
}
# The mask collage's phases as the command reports them: laying out and writing the project, then painting.
phases=$("${mask[@]}" 2>&1 | sed -n 's/^wrote .* in \([0-9.]*\) s$/\1/p' | tr '\n' ' ')
# Peak resident memory (KB) of one run, the median of three (for the pipeline: its largest process).
peak() {
  for _ in 1 2 3; do /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 2p
}
ours=$(mean 1) vips=$(mean 2) maskTime=$(mean 3)
cpu_ours=$(cpu 1) cpu_vips=$(cpu 2) cpu_mask=$(cpu 3)
read -r phase_save phase_render <<<"$phases"
mem_ours=$(peak "${grid[@]}")
mem_vips=$(peak bash "$vips_script")
mem_mask=$(peak "${mask[@]}")
echo
uptime
awk -v ours="$ours" -v vips="$vips" -v mask="$maskTime" -v mo="$mem_ours" -v mv="$mem_vips" -v mm="$mem_mask" \
    -v co="$cpu_ours" -v cv="$cpu_vips" -v cm="$cpu_mask" -v ps="$phase_save" -v pr="$phase_render" 'BEGIN {
  printf "24 photos of 12 MP, 6 x 4 grid, 4800 x 3200 JPEG     time       CPU     peak memory\n"
  printf "  plimsor-cli collage --render                  %7.3f s  %6.2f s   %6.0f MB\n", ours, co, mo / 1024
  printf "  libvips pipeline                              %7.3f s  %6.2f s   %6.0f MB\n", vips, cv, mv / 1024
  printf "  ours / libvips:  %.2f (target <= 1.0)\n", ours / vips
  printf "  our peak memory: %.0f MB (target < 1024)\n", mo / 1024
  printf "mask collage, 50 photos, A4 300 dpi:            %7.3f s  %6.2f s   %6.0f MB\n", mask, cm, mm / 1024
  printf "  of which writing the project (photos copied in) %s s, painting and encoding %s s (target < 5 s)\n", ps, pr
}'
