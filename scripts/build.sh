#!/usr/bin/env bash
# Configures and builds into a build folder (default build/, Release with debug info).
# Usage: build.sh [folder] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  folder="$1"
  shift
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$folder" -j"$(nproc)"
