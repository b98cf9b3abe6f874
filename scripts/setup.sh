#!/usr/bin/env bash
# Installs every Debian package that building, testing and the smoke run need.
# Quick when everything is there: it asks dpkg first and runs apt only for what is missing.
set -euo pipefail

packages=(
  g++ make cmake pkg-config clang-format ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n
  libqt6sql6-psql postgresql-15 libpq-dev libsqlite3-dev
  libgl-dev fonts-dejavu-core
  libbenchmark-dev
  libxcb1-dev xvfb xauth x11-utils x11-xkb-utils xdotool sqlite3
  poppler-utils imagemagick
  dpkg-dev file lintian desktop-file-utils appstream librsvg2-bin
  libocct-data-exchange-dev libocct-modeling-algorithms-dev libocct-modeling-data-dev
  libocct-foundation-dev libtbb-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
