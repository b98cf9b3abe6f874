#!/usr/bin/env bash
# Builds the Debian package torvelin_<version>_amd64.deb into the build folder (default build/)
# and checks it with lintian, desktop-file-validate and appstreamcli.
# Usage: package.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build}
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
echo "package: configuring $folder"
# The package installs under /usr, and the program knows its installed folders by that prefix.
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  "${launcher[@]}" >/dev/null
echo "package: building the program and the package's files"
log="$folder/package-build.log"
cmake --build "$folder" -j"$(nproc)" --target torvelin torvelin_package_files >"$log" 2>&1 ||
  { cat "$log"; exit 1; }
echo "package: making the .deb"
rm -f "$folder"/torvelin_*.deb
(cd "$folder" && cpack -G DEB >/dev/null)
deb=$(ls "$folder"/torvelin_*_amd64.deb)

echo "package: checking $deb"
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
dpkg-deb -x "$deb" "$check"
desktop-file-validate "$check"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$check"/usr/share/metainfo/*.metainfo.xml
# Errors fail the package; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package: $deb"
