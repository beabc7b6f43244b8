#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Plimsor editor.
# With no display it says so and runs the headless demo instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${PLIMSOR_BUILD_DIR:-$here/build}"
bin="$build/bin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/plimsor" "$@"
fi

# No screen: show what the program makes instead, by painting the sample collage with the command-line tool.
sample="$here/tests/data/projects/collage.zpj"
out="$build/demo"
mkdir -p "$out"
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): the editor window cannot open here."
echo "Headless demo: painting the sample collage with plimsor-cli render ..."
"$bin/plimsor-cli" render "$sample" --page 1 --width 1200 --out "$out/collage.png"
echo
echo "The collage is in $out/collage.png"
echo "To see the editor without a screen of your own, run it on a virtual display:"
echo "  xvfb-run ./run.sh $sample"
echo "More commands: $bin/plimsor-cli --help"
