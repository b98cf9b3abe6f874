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
  # A copy of the program with its modules beside it, as a portable copy carries them.
  cp "$1" "$work/torvelin"
  cp "$(dirname "$1")"/libtorvelin-*.so "$work/"
  start_xvfb "$work/xvfb.log" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$display"
  unset QT_QPA_PLATFORM
  (cd / && exec "$work/torvelin") >"$work/app.log" 2>&1 &
  app_pid=$!
}

# Waits for a state instead of a fixed time: runs the command until it succeeds, for at most
# about 30 s, and fails the run when it never does or the program has ended.
# Usage: await "<what is awaited>" command args...
await() {
  local what="$1"
  shift
  for _ in $(seq 1 300); do
    "$@" && return 0
    [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null && break
    sleep 0.1
  done
  fail "waited in vain for $what"
}
# The first window with exactly this title, or nothing.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }
# Gives the window the keyboard and waits (bounded) until the X server says it has it.
# A window just made may not be mapped yet: the focus is asked again until it takes.
focus_window() { await "the keyboard in window $1" timeout 5 xdotool windowfocus --sync "$1"; }
