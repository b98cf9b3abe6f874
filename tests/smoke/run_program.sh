# Shared by the runs of the real program: a fresh folder removed on exit, fail() with the
# program's output, and start_program that copies the program there and starts it on its own
# Xvfb. Sourced after `set -euo pipefail`.
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  # SMOKE_KEEP=<folder> keeps the screenshots for a look.
  [ -n "${SMOKE_KEEP:-}" ] && cp "$work"/*.png "$SMOKE_KEEP"/ 2>/dev/null
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/app.log" ] && cat "$work/app.log"
  exit 1
}

# shellcheck source=start_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/start_xvfb.sh"

start_program() {
  cp "$1" "$work/torvelin"
  start_xvfb "$work/xvfb.log" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$display"
  unset QT_QPA_PLATFORM
  (cd / && exec "$work/torvelin") >"$work/app.log" 2>&1 &
  app_pid=$!
}
