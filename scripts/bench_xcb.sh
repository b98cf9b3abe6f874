#!/usr/bin/env bash
# Runs the benchmarks that need an X server (the 3D view window, the time until the first window)
# under a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench/bench_view
[ -x "$bench" ] || { echo "bench_xcb: $bench not built"; exit 0; }
if ! command -v xvfb-run >/dev/null; then
  echo "bench_xcb: xvfb-run is missing, the X server benchmarks are skipped"
  exit 0
fi
echo "== $bench (Xvfb, xcb)"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" \
  --benchmark_min_time=0.2 --benchmark_color=false "$@"
# The time until the program's first window, on a server of its own.
start=build/bench/bench_window_start
if [ -x "$start" ]; then
  echo "== $start (Xvfb, xcb)"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$start" --benchmark_color=false
fi
