#!/usr/bin/env bash
# Sets up, checks formatting, builds with warnings as errors, runs each benchmark once
# (printing its figures) and every test; builds, installs, runs and purges the Debian package;
# then builds again with the address and undefined-behaviour sanitizers and runs every test
# there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Setup has just installed the PostgreSQL server, so the tests against it fail when they cannot
# run one instead of skipping unnoticed.
export TORVELIN_REQUIRE_PG=1
bash scripts/check_format.sh

bash scripts/build.sh build -DTORVELIN_WERROR=ON
for b in build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $b"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2 --benchmark_color=false
done
bash scripts/bench_xcb.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

# The Debian package from the same build: checked, installed, used by an ordinary user, purged.
echo "== package"
bash scripts/package.sh build
bash scripts/check_package.sh build

echo "== sanitizer build"
bash scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTORVELIN_SANITIZE=ON \
  -DTORVELIN_WERROR=ON -DTORVELIN_BUILD_BENCH=OFF
(cd build-sanitize && ctest --output-on-failure -j"$(nproc)")
