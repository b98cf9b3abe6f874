#!/usr/bin/env bash
# Sets up, builds the program (only its own targets; tests and benchmarks are the test
# command's business) and starts it, saying in a line what each step does.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "run: checking the Debian packages the build needs (installs what is missing)"
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
echo "run: configuring build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
echo "run: building the program (build/app/torvelin and its modules: the windows, the worksheet, STEP)"
log=build/run-build.log
if ! cmake --build build -j"$(nproc)" --target torvelin >"$log" 2>&1; then
  cat "$log"
  echo "run: the build failed (the whole log is in $log)"
  exit 1
fi
echo "run: starting build/app/torvelin"
exec ./build/app/torvelin
