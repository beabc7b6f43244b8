#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Plimsor editor.
# With no display it says so and runs the headless demo instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
bin="${PLIMSOR_BUILD_DIR:-$here/build}/bin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/plimsor" "$@"
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): the editor window cannot open here."
echo "Running the headless demo instead: plimsor-cli --help"
echo "(To see the editor without a screen: xvfb-run ./run.sh)"
echo
exec "$bin/plimsor-cli" --help
