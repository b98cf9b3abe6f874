#!/usr/bin/env bash
# Sets up, builds, runs each benchmark once (printing its figures), then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
for b in build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $b"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2 --benchmark_color=false
done
cd build && ctest --output-on-failure -j"$(nproc)"
