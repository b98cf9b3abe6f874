#!/usr/bin/env bash
# Starts the real program under Xvfb in a fresh folder: its main window must appear, the
# folder must get a database with the three tables, and the menu "3-D Ansicht", reached from the
# keyboard, must open the 3D view (the one window of that title that is 790 pixels wide).
set -euo pipefail
program="$1"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$program" "$work/torvelin"
cp "$(dirname "$program")"/libtorvelin-*.so "$work/" # its modules, found beside it

# shellcheck source=start_xvfb.sh
source "$(dirname "$0")/start_xvfb.sh"
start_xvfb "$work/xvfb.log" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display"
unset QT_QPA_PLATFORM

(cd / && exec "$work/torvelin") >"$work/app.log" 2>&1 &
app_pid=$!

found=""
for _ in $(seq 1 200); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Torvelin - Engine"'; then found=yes; break; fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$found" ]; then
  echo "FAIL: no window \"Torvelin - Engine\""; cat "$work/app.log"; exit 1
fi
echo "window \"Torvelin - Engine\" is shown"

# The program made its database beside itself, though it was started from another folder.
tables=$(sqlite3 "$work/Torvelin.mdb" "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name" | tr '\n' ' ')
if [ "$tables" != "Koordinaten Maschine Messkorrektur Rohrdaten Rueckfederung " ]; then
  echo "FAIL: tables are '$tables'"; exit 1
fi
rows=$(sqlite3 "$work/Torvelin.mdb" "SELECT count(*) FROM Rohrdaten")
[ "$rows" = "1" ] || { echo "FAIL: Rohrdaten has $rows rows"; exit 1; }
echo "database with Koordinaten, Maschine, Rohrdaten"
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the program ended by itself"; cat "$work/app.log"; exit 1; }

# "3-D Ansicht" is the third item of the menu bar: Alt puts the bar into keyboard mode on its
# first item.
# On a busy machine a key may reach the window before it has the focus: try again then.
main_id=$(xdotool search --name '^Torvelin - Engine$' | head -1)
view=""
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]; }
for attempt in 1 2 3; do
  xdotool windowfocus "$main_id" 2>/dev/null || true
  for _ in $(seq 1 300); do has_focus "$main_id" && break; sleep 0.1; done
  xdotool key alt Right Right Return
  for _ in $(seq 1 100); do
    view=$(xwininfo -root -tree 2>/dev/null | grep '"Torvelin - Engine"' | grep -E ' 790x[0-9]+' || true)
    [ -n "$view" ] && break 2
    sleep 0.1
  done
  xdotool key Escape Escape
done
if [ -z "$view" ]; then
  echo "FAIL: \"3-D Ansicht\" opened no 3D view"; xwininfo -root -tree | grep Torvelin; cat "$work/app.log"; exit 1
fi
echo "3D view is shown: $view"
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the program ended after opening the 3D view"; cat "$work/app.log"; exit 1; }
echo "1 passed, 0 failed"
