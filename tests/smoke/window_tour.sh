#!/usr/bin/env bash
# Every window of the program on a real X server, at 100 % on a 1280x1024 screen and at 200 %
# (QT_SCALE_FACTOR=2) on a 2560x1600 one: each must open wholly on the screen and over the
# window it was opened from. SMOKE_KEEP=<folder> keeps a picture of every window.
set -euo pipefail
tour="$1"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=start_xvfb.sh
source "$(dirname "$0")/start_xvfb.sh"
unset QT_QPA_PLATFORM

failed=0
for run in "100 1 1280x1024x24" "200 2 2560x1600x24"; do
  read -r percent factor screen <<<"$run"
  start_xvfb "$work/xvfb-$percent.log" "$screen" || { echo "Xvfb did not start"; exit 1; }
  keep=""
  [ -n "${SMOKE_KEEP:-}" ] && keep="$SMOKE_KEEP/$percent"
  echo "--- $percent % on $screen"
  DISPLAY=":$display" QT_SCALE_FACTOR="$factor" "$tour" $keep || failed=1
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ "$failed" = 0 ] || { echo "FAIL: a window is not where it belongs"; exit 1; }
echo "1 passed, 0 failed"
