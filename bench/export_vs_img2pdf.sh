#!/usr/bin/env bash
# Export of a 40-page A4 300-dpi project (one 3000 x 2000 photo a page, made by bench_export_tool), side by side in
# one run: `plimsor-cli render --pages 1-40` into one PDF and into 40 JPEG files at the same JPEG settings, and
# img2pdf packing those 40 JPEG files into a PDF (it only copies them). Prints times (hyperfine means), peak memory
# (/usr/bin/time) and sizes, and the ratios against their targets:
#   PDF time <= 1.2 x JPEG files time;  PDF size <= 1.1 x the JPEG files' sizes summed;
#   PDF peak memory about that of the JPEG export, which holds one page;  PDF time <= 3 x img2pdf's packing.
#
# Usage: bench/export_vs_img2pdf.sh [BUILD_DIR]   (a Release build with bench_export_tool and plimsor-cli;
# PLIMSOR_BENCH_RUNS runs per command, default 3; needs hyperfine and img2pdf).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
tool="$build/bin/bench_export_tool"; cli="$build/bin/plimsor-cli"
[ -x "$tool" ] || { echo "$tool not found: build the bench_export_tool target (Release) first" >&2; exit 1; }
command -v img2pdf >/dev/null || { echo "img2pdf not found (Debian package img2pdf)" >&2; exit 1; }
runs="${PLIMSOR_BENCH_RUNS:-3}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
"$tool" make "$work/photos" "$work/project.zpj" 40
mkdir -p "$work/jpg" "$work/pdf"
render="$cli render $work/project.zpj --pages 1-40 --quality 90"

hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" \
  -n "plimsor-cli render to one PDF" "$render --out $work/pdf/book.pdf" \
  -n "plimsor-cli render to 40 JPEG files" "$render --out $work/jpg/book.jpg" \
  -n "img2pdf of the 40 JPEG files" "img2pdf $work/jpg/book_*.jpg -o $work/img2pdf.pdf"

peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
pdf_peak=$(peak $render --out "$work/pdf/book.pdf")
jpg_peak=$(peak $render --out "$work/jpg/book.jpg")
mean() { sed -n 's/.*"mean": \([0-9.e+-]*\).*/\1/p' "$work/times.json" | sed -n "${1}p"; }
# CPU seconds (user + system) of command N: on a shared machine the wall times wander, the CPU times much less.
cpu() {
  awk -v n="$1" '/"user":/ { gsub(/[^0-9.e+-]/, "", $2); u[++i] = $2 }
                 /"system":/ { gsub(/[^0-9.e+-]/, "", $2); s[++j] = $2 }
                 END { printf "%.3f", u[n] + s[n] }' "$work/times.json"
}
pdf_size=$(stat -c %s "$work/pdf/book.pdf")
jpg_size=$(cat "$work"/jpg/book_*.jpg | wc -c)
pages=$(pdfinfo "$work/pdf/book.pdf" 2>/dev/null | sed -n 's/^Pages: *//p' || true)
images=$(pdfimages -list "$work/pdf/book.pdf" 2>/dev/null | grep -c " jpeg " || true)
awk -v p="$(mean 1)" -v j="$(mean 2)" -v i="$(mean 3)" -v ps="$pdf_size" -v js="$jpg_size" \
    -v pc="$(cpu 1)" -v jc="$(cpu 2)" -v ic="$(cpu 3)" -v pm="$pdf_peak" -v jm="$jpg_peak" -v pages="${pages:-?}" -v images="${images:-?}" 'BEGIN {
  printf "PDF %.2f s, JPEG files %.2f s: ratio %.2f (target <= 1.2)\n", p, j, p / j
  printf "PDF %.1f MB, JPEG files %.1f MB summed: ratio %.3f (target <= 1.1)\n", ps / 1e6, js / 1e6, ps / js
  printf "peak memory: PDF %.0f MB, JPEG files %.0f MB (one A4 page at 300 dpi: 35 MB of pixels)\n", pm / 1024, jm / 1024
  printf "PDF %.2f s, img2pdf %.2f s: ratio %.2f (target <= 3)\n", p, i, p / i
  printf "CPU time: PDF %.2f s, JPEG files %.2f s, img2pdf %.2f s: PDF / JPEG %.2f, PDF / img2pdf %.2f\n", pc, jc, ic, pc / jc, pc / ic
  printf "the PDF: %s pages, %s JPEG images\n", pages, images
}'
