#!/usr/bin/env bash
# Times plimsor-cli filter and image convert on a 16-megapixel photo (5312 x 2988, JPEG and PNG) against libvips,
# side by side in one run (the commands of a group alternate, run after run, each under /usr/bin/time for wall time,
# CPU time and peak memory), and prints the ratios the project tracks:
#  1. A blur of about 20 pixels (Radius 0.12 of the half perimeter: 0.12 × 16600 / 100 = 20) against
#     `vips gaussblur … 8`, JPEG in and out. Goal: at most 1.0 × the time and 2 × the peak memory. The same blur at
#     radius 100 shows the time is flat in the radius.
#  2. Point filters on the JPEG against the bare decode + encode `vips copy in.jpg out.jpg`. Goal: at most 1.2 ×.
#  3. A point filter PNG → PNG against `vips copy in.png out.png`. Goal: at most 1.0 ×.
#  4. `image convert in.jpg out.png --size 1500x1000 --fit` against `vipsthumbnail in.jpg --size 1500x1000 -o
#     out.png`. Goal: at most 1.0 ×.
#  Our JPEG files are written at quality 80 with optimal Huffman tables (the program's default); libvips' defaults
#  are quality 75 without them, which skips a whole-picture coefficient buffer and a second entropy pass (about a
#  third of our run). Each JPEG figure is therefore given twice: against libvips' defaults, and against libvips
#  writing what we write ([Q=80,optimize_coding]), which is the same work.
#  5. For reference: our own decode + encode (`image convert in.jpg out.jpg`), and with PLIMSOR_BENCH_MAGICK=1
#     ImageMagick's blur (slow: about 7 s a run).
#
# Usage: bench/filter_vs_vips.sh [BUILD_DIR]   (a Release build with plimsor-cli; needs vips, and ImageMagick to
# make the photo; PLIMSOR_BENCH_RUNS the runs per command, default 5). The test photo is made once, reproducibly (a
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

# Every command of a group runs once in turn, the group $runs times over (so a load that comes and goes on a shared
# machine falls on all of them alike), each under /usr/bin/time; the figures are the medians of wall time and CPU
# time (user + system) and the largest peak resident set. Wall-time ratios hold on a quiet machine; on a busy one
# (see the load printed) the CPU ratios are the steadier figures.
group() { # group NAME -- LABEL COMMAND [LABEL COMMAND ...]; writes $work/NAME.txt: label wall cpu peakKB per run
  local name=$1 i j
  shift
  : >"$work/$name.txt"
  for ((i = 0; i <= runs; ++i)); do # run 0 warms the caches and is dropped
    for ((j = 1; j <= $#; j += 2)); do
      local label=${!j} k=$((j + 1))
      local t
      t=$(/usr/bin/time -f "%e %U %S %M" bash -c "${!k}" 2>&1 >/dev/null | tail -1)
      [ "$i" -gt 0 ] && echo "$label $t" >>"$work/$name.txt"
    done
  done
}
fig() { # fig NAME LABEL FIELD (wall, cpu or peak)
  python3 - "$work/$1.txt" "$2" "$3" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.split()[0] == sys.argv[2]]
if sys.argv[3] == "peak":
    print(max(int(r[4]) for r in rows))
elif sys.argv[3] == "wall":
    print(statistics.median(float(r[1]) for r in rows))
else:
    print(statistics.median(float(r[2]) + float(r[3]) for r in rows))
PY
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
line() { # line TEXT NAME OURS THEIRS [GOAL]
  printf "  %-34s wall %s  cpu %s  (%s%.2f s against %.2f s)\n" "$1" \
    "$(ratio "$(fig "$2" "$3" wall)" "$(fig "$2" "$4" wall)")" \
    "$(ratio "$(fig "$2" "$3" cpu)" "$(fig "$2" "$4" cpu)")" "${5:+goal <= $5; }" "$(fig "$2" "$3" wall)" \
    "$(fig "$2" "$4" wall)"
}

r20="0,12"
r100="$(python3 -c 'print(str(100 / 166).replace(".", ","))')"
echo "load before: $(uptime)"

echo "== 1. Blur of about 20 px (16 MP JPEG) =="
same="[Q=80,optimize_coding]"
group blur \
  vips "vips gaussblur '$jpg' '$work/v.jpg' 8" \
  vipssame "vips gaussblur '$jpg' '$work/v.jpg$same' 8" \
  r20 "'$cli' filter '$jpg' '$work/p.jpg' --filter 'GausianBlurFilter:Radius=$r20'" \
  r100 "'$cli' filter '$jpg' '$work/p.jpg' --filter 'GausianBlurFilter:Radius=$r100'"
if [ "${PLIMSOR_BENCH_MAGICK:-0}" = 1 ]; then
  group magick vips "vips gaussblur '$jpg' '$work/v.jpg' 8" magick "convert '$jpg' -blur 0x8 '$work/m.jpg'"
fi

echo "== 2.–4. Point filters, PNG and convert =="
filters=(NegativeFilter LightnessFilter:Amount=60 ContrastFilter:Amount=60 GrayScaleFilter BCSCorrectFilter
         HSLCorrectFilter:Hue=30,Saturation=40)
args=(copy "vips copy '$jpg' '$work/c.jpg'" copysame "vips copy '$jpg' '$work/c.jpg$same'"
      ours "'$cli' image convert '$jpg' '$work/c2.jpg'")
for f in "${filters[@]}"; do
  args+=("${f%%:*}" "'$cli' filter '$jpg' '$work/f.jpg' --filter '$f'")
done
group point "${args[@]}"
group png copy "vips copy '$png' '$work/c.png'" ours "'$cli' filter '$png' '$work/f.png' --filter NegativeFilter"
group convert thumb "vipsthumbnail '$jpg' --size 1500x1000 -o '$work/t.png'" \
  ours "'$cli' image convert '$jpg' '$work/t2.png' --size 1500x1000 --fit"
echo "load after: $(uptime)"

echo
echo "Results (medians of $runs alternating runs; cpu: user + system; memory: largest peak resident set)"
line "blur r20 / vips gaussblur:" blur r20 vips 1.0
line "  the same, vips at our settings:" blur r20 vipssame 1.0
mem_ours=$(fig blur r20 peak) mem_vips=$(fig blur vips peak)
printf "  %-34s %s (goal <= 2.0; %d MB against %d MB)\n" "blur r20 peak memory / vips':" \
  "$(ratio "$mem_ours" "$mem_vips")" $((mem_ours / 1024)) $((mem_vips / 1024))
printf "  %-34s wall %s  cpu %s (flat in the radius: about 1)\n" "blur r100 / blur r20:" \
  "$(ratio "$(fig blur r100 wall)" "$(fig blur r20 wall)")" "$(ratio "$(fig blur r100 cpu)" "$(fig blur r20 cpu)")"
[ "${PLIMSOR_BENCH_MAGICK:-0}" = 1 ] &&
  printf "  %-34s %s\n" "convert -blur 0x8 / vips:" "$(ratio "$(fig magick magick wall)" "$(fig magick vips wall)")"
line "our decode + encode / vips copy:" point ours copy
line "  the same, vips at our settings:" point ours copysame
for f in "${filters[@]}"; do
  line "${f%%:*} / vips copy:" point "${f%%:*}" copy 1.2
  line "  the same, vips at our settings:" point "${f%%:*}" copysame 1.2
done
line "NegativeFilter png / vips copy:" png ours copy 1.0
line "convert to png / vipsthumbnail:" convert ours thumb 1.0
printf "  PNG sizes: ours %d KB, vips %d KB\n" $(($(stat -c %s "$work/f.png") / 1024)) $(($(stat -c %s "$work/c.png") / 1024))
