#!/usr/bin/env bash
# Project files against zip/unzip: a project folder of 200 photos of 5 MB packed with `plimsor-cli pack` (the
# container writer Save uses) against `zip -0 -r` of the same files, and unpacked with `plimsor-cli unpack` against
# `unzip`; then `render` of the sample collage at 300 dpi (time and peak memory).
# Usage: bench/project_vs_zip.sh BUILD_DIR [PHOTOS] [MB]
set -euo pipefail
build="${1:?build folder}"; photos="${2:-200}"; mb="${3:-5}"
cli="$build/bin/plimsor-cli"; here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
"$cli" unpack "$here/tests/data/projects/collage.zpj" "$work/sample" >/dev/null
cp "$work/sample/Project.son" "$work/sample/dublicates.txt" "$work/src/"
for i in $(seq -w 1 "$photos"); do head -c $((mb * 1024 * 1024 - 10#$i)) /dev/urandom >"$work/src/photo$i.jpg"; done
sync
t() { local s; s=$(date +%s.%N); "$@" >/dev/null; echo "$(date +%s.%N) - $s" | bc; }
pack=$(t "$cli" pack "$work/src" "$work/p.zpj")
zip=$(cd "$work/src" && t zip -0 -r -q "$work/z.zip" .)
unpack=$(t "$cli" unpack "$work/p.zpj" "$work/u")
unzipt=$(t unzip -q "$work/z.zip" -d "$work/uz")
echo "save (pack):   $pack s   zip -0 -r: $zip s   ratio $(echo "scale=2; $pack / $zip" | bc)"
echo "load (unpack): $unpack s   unzip:     $unzipt s   ratio $(echo "scale=2; $unpack / $unzipt" | bc)"
/usr/bin/time -f "render collage at 300 dpi: %e s, peak %M KB" \
  "$cli" render "$here/tests/data/projects/collage.zpj" --page 1 --dpi 300 --out "$work/c.png"
