#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB in the build folder) and checks what it declares and holds: the
# dependencies marked "[runtime]" in deps/debian-packages.txt, the programs, the data folder, the desktop entry,
# the MIME package and the icons. Prints the package's path at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PLIMSOR_BUILD_DIR:-$here/build}"
PLIMSOR_TARGETS="plimsor plimsor-cli plimsor_data" "$here/scripts/build.sh"
cd "$build"
rm -f plimsor_*.deb
cpack -G DEB >/dev/null
deb="$(ls -1 "$build"/plimsor_*.deb | head -n1)"
info="$(dpkg-deb -I "$deb")"
contents="$(dpkg-deb -c "$deb")"
fail=0
depends="$(printf '%s\n' "$info" | sed -n 's/^ Depends: //p')"
while read -r package; do
  if ! printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//;s/ .*//' | grep -qx "$package"; then
    echo "missing dependency: $package" >&2; fail=1
  fi
done < <(grep -v '^#' "$here/deps/debian-packages.txt" | grep '\[runtime\]' | awk '{print $1}')
for path in ./usr/bin/plimsor ./usr/bin/plimsor-cli ./usr/share/plimsor/Data/Language/Eng/Language.son \
            ./usr/share/plimsor/Data/Help/en/index.html ./usr/share/applications/plimsor.desktop \
            ./usr/share/mime/packages/plimsor.xml ./usr/share/icons/hicolor/48x48/apps/plimsor.png \
            ./usr/share/icons/hicolor/48x48/mimetypes/application-x-plimsor-project.png \
            ./usr/share/icons/hicolor/48x48/mimetypes/application-x-plimsor-template.png; do
  if ! printf '%s\n' "$contents" | awk '{print $6}' | grep -qx "$path"; then
    echo "missing from the package: $path" >&2; fail=1
  fi
done
if [ "$fail" -ne 0 ]; then exit 1; fi
echo "Depends: $depends"
echo "$deb: $(printf '%s\n' "$contents" | wc -l) entries, $(du -h "$deb" | cut -f1)"
