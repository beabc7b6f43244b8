#!/usr/bin/env bash
# Times packing and unpacking 200 MB of JPEG-like files (incompressible, named .jpg, so they are stored) with the
# archive layer against `zip -0` and `unzip` on the same files, with hyperfine, and prints the ratios.
# Usage: bench/archive_vs_zip.sh [BUILD_DIR]   (needs hyperfine, zip, unzip)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
tool="$build/bin/bench_archive_tool"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/photos/2026/Лето"
# 100 photos of 2 MB: random bytes compress like JPEG data (not at all).
for i in $(seq -w 1 100); do
  sub="$work/photos"; [ $((10#$i % 2)) -eq 0 ] && sub="$work/photos/2026/Лето"
  head -c 2097152 /dev/urandom > "$sub/IMG_$i.jpg"
done
du -sh "$work/photos"

cd "$work"
hyperfine --warmup 1 --runs 5 --export-json "$work/pack.json" \
  -n zel-pack "rm -f $work/a.zpj; $tool pack $work/a.zpj $work/photos" \
  -n zip-0 "rm -f $work/b.zip; cd $work/photos && zip -0 -q -r $work/b.zip ."
"$tool" pack "$work/a.zpj" "$work/photos"
(cd "$work/photos" && zip -0 -q -r "$work/b.zip" .)
hyperfine --warmup 1 --runs 5 --export-json "$work/unpack.json" \
  -n zel-unpack "rm -rf $work/ua; $tool unpack $work/a.zpj $work/ua" \
  -n unzip "rm -rf $work/ub; unzip -q $work/b.zip -d $work/ub"
diff -r "$work/photos" "$work/ua" && echo "unpacked files are identical to the originals"

ratio() { # mean of the first command / mean of the second
  sed -n 's/.*"mean": \([0-9.e-]*\).*/\1/p' "$1" | head -2 | tr '\n' ' ' | awk '{printf "%.2f", $1/$2}'
}
echo "pack ratio   (ours / zip -0): $(ratio "$work/pack.json")"
echo "unpack ratio (ours / unzip):  $(ratio "$work/unpack.json")"
