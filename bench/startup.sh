#!/usr/bin/env bash
# Start-up of the editor, with hyperfine (warm disk: warm-up runs first):
#  1. to a usable, painted window (`plimsor --quit-when-shown`: the whole start — settings, user folder, fonts,
#     resource folders, the window — then one paint, then quit), against a bare Qt window program started the same
#     way (bench_bare_window); target < 1 s;
#  2. to the first page of a 40-page project of 200 photos (`plimsor --quit-when-shown PROJECT`: the project opened
#     and its first page painted); target < 2 s.
# Runs offscreen unless QT_QPA_PLATFORM says otherwise (`QT_QPA_PLATFORM=xcb xvfb-run bench/startup.sh` for X).
# Settings, user folder and runtime folder are temporary, so the user's own are untouched.
#
# Usage: bench/startup.sh [BUILD_DIR] [PHOTOS] [MB]   (PLIMSOR_BENCH_RUNS runs per command, default 10)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"; photos="${2:-200}"; mb="${3:-2}"
editor="$build/bin/plimsor"; bare="$build/bin/bench_bare_window"; tool="$build/bin/bench_project_tool"
for program in "$editor" "$bare" "$tool"; do
  [ -x "$program" ] || { echo "$program not found: build plimsor, bench_bare_window and bench_project_tool" >&2; exit 1; }
done
runs="${PLIMSOR_BENCH_RUNS:-10}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

hyperfine --warmup 3 --runs "$runs" --export-json "$work/start.json" \
  -n "plimsor to a painted window" "$editor --quit-when-shown" \
  -n "bare Qt window" "$bare"

"$tool" photos "$work/photos" "$photos" "$mb" >/dev/null
"$tool" save "$work/photos" "$work/project.zpj" >/dev/null
hyperfine --warmup 2 --runs "$runs" --export-json "$work/open.json" \
  -n "plimsor to the first page of 40 pages, $photos photos" "$editor --quit-when-shown $work/project.zpj"

mean() { sed -n 's/.*"mean": \([0-9.e+-]*\).*/\1/p' "$1" | sed -n "${2}p"; }
awk -v e="$(mean "$work/start.json" 1)" -v b="$(mean "$work/start.json" 2)" -v o="$(mean "$work/open.json" 1)" 'BEGIN {
  printf "start to a painted window %.3f s (target < 1 s), bare Qt window %.3f s: ratio %.2f\n", e, b, e / b
  printf "start to the first page of the 40-page project %.3f s (target < 2 s)\n", o
}'
