#!/usr/bin/env bash
# Paints an A4 page at 300 dpi (2480 x 3508) holding twelve photo slots filled from 12 to 24 megapixel JPEGs, with
# shadows and a contour, and exports it as JPEG (bench_page_tool: in bands straight into the encoder, as the export
# does), against the comparable libvips pipeline (each photo cut to its slot by vipsthumbnail, then joined by vips
# arrayjoin and written as JPEG), side by side with hyperfine; then our command with the picture-loading pool on and
# off, and the peak memory and CPU time (user + system) of each, and of the page painted whole before it is written.
# Targets: at most 0.25 × the libvips pipeline's wall time, at most 1.0 s of CPU, peak memory at most the pipeline's
# (the largest of its processes).
#
# Usage: bench/page_vs_vips.sh [BUILD_DIR]   (a Release build with bench_page_tool; PLIMSOR_BENCH_RUNS runs per
# command, default 5; PLIMSOR_BENCH_MONTAGE=1 adds ImageMagick montage). The photos are made once, into
# $PLIMSOR_BENCH_CACHE/page (default ~/.cache/plimsor-bench/page).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
tool="$build/bin/bench_page_tool"
[ -x "$tool" ] || { echo "$tool not found: build the bench_page_tool target (Release) first" >&2; exit 1; }
runs="${PLIMSOR_BENCH_RUNS:-5}"
cache="${PLIMSOR_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plimsor-bench}/page"
mapfile -t photos < <("$tool" photos "$cache")
mapfile -t slots < <("$tool" slots "$cache")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The libvips pipeline: every photo shrunk on load and cut to its slot, then the twelve joined three across.
vips_script="$work/vips.sh"
{
  echo "set -e"
  for i in "${!photos[@]}"; do
    echo "vipsthumbnail '${photos[$i]}' --size ${slots[$i]}! --crop -o '$work/slot$i.v'"
  done
  list=""
  for i in "${!photos[@]}"; do list="$list $work/slot$i.v"; done
  echo "vips arrayjoin '${list# }' '$work/vips.jpg[Q=90]' --across 3 --shim 62"
} >"$vips_script"

commands=(-n "plimsor, loading pool on" "$tool render $cache $work/ours.jpg --pool on"
          -n "plimsor, loading pool off" "$tool render $cache $work/ours-off.jpg --pool off"
          -n "libvips pipeline" "bash $vips_script")
if [ "${PLIMSOR_BENCH_MONTAGE:-0}" = 1 ]; then
  commands+=(-n "ImageMagick montage" "montage -define jpeg:size=1600x1600 ${photos[*]} -tile 3x -geometry 765x810+31+31 -quality 90 $work/montage.jpg")
fi
hyperfine --warmup 1 --runs "$runs" --export-json "$work/page.json" "${commands[@]}"

mean() { sed -n 's/.*"mean": \([0-9.e+-]*\).*/\1/p' "$work/page.json" | sed -n "${1}p"; }
# Peak resident memory (KB) and CPU seconds (user + system) of one run, the medians of three.
measure() {
  local runs
  runs=$(for _ in 1 2 3; do /usr/bin/time -f "%M %U %S" "$@" 2>&1 >/dev/null | tail -1; done)
  echo "$(awk '{ print $1 }' <<<"$runs" | sort -n | sed -n 2p) $(awk '{ print $2 + $3 }' <<<"$runs" | sort -g | sed -n 2p)"
}
on=$(mean 1) off=$(mean 2) vips=$(mean 3)
read -r mem_on cpu_on < <(measure "$tool" render "$cache" "$work/ours.jpg" --pool on)
read -r mem_off cpu_off < <(measure "$tool" render "$cache" "$work/ours-off.jpg" --pool off)
read -r mem_vips cpu_vips < <(measure bash "$vips_script")
# For comparison: the page painted whole first and then written (how pages were exported before bands).
read -r mem_whole cpu_whole < <(measure "$tool" render "$cache" "$work/ours-whole.jpg" --pool on --bands off)
echo
awk -v on="$on" -v off="$off" -v vips="$vips" -v mon="$mem_on" -v moff="$mem_off" -v mv="$mem_vips" \
    -v con="$cpu_on" -v coff="$cpu_off" -v cv="$cpu_vips" -v mw="$mem_whole" -v cw="$cpu_whole" 'BEGIN {
  printf "A4 page, 12 photo slots, 300 dpi                 time      CPU      peak memory\n"
  printf "  plimsor, loading pool on                   %7.3f s  %6.2f s   %6.0f MB\n", on, con, mon / 1024
  printf "  plimsor, loading pool off                  %7.3f s  %6.2f s   %6.0f MB\n", off, coff, moff / 1024
  printf "  plimsor, pool on, painted whole then written           %6.2f s   %6.0f MB\n", cw, mw / 1024
  printf "  libvips pipeline                           %7.3f s  %6.2f s   %6.0f MB\n", vips, cv, mv / 1024
  printf "  ours (pool on) / libvips: %.2f (target <= 0.25)\n", on / vips
  printf "  our CPU:                  %.2f s (target <= 1.0)\n", con
  printf "  our peak / libvips peak:  %.2f (target <= 1.0)\n", mon / mv
  printf "  pool off / pool on:       %.2f (target >= 1.6 on 2 cores)\n", off / on
}'
