#!/usr/bin/env bash
# The real program under Xvfb: three points typed, "&berechnen", menu "3-D Ansicht". The 3D
# view must show the tube in white on black, and the stepper's arrows must change the picture.
set -euo pipefail
program="$1"
probe="$2"
# shellcheck source=run_program.sh
source "$(dirname "$0")/run_program.sh"
start_program "$program"

# Both windows bear the caption "Torvelin - Engine": the first is the main window.
windows() { xdotool search --name '^Torvelin - Engine$' 2>/dev/null || true; }
main_window=""
for _ in $(seq 1 200); do
  main_window=$(windows | head -n 1)
  [ -n "$main_window" ] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$main_window" ] || fail "no main window"
focus_window "$main_window"

# The window opens on "Rohrdaten" with the bend radius selected: radius, diameter, stretch.
xdotool type --delay 20 "50"; xdotool key Tab
xdotool type --delay 20 "20"; xdotool key Tab
xdotool type --delay 20 "0"; xdotool key Tab
# "Koordinaten": "&neu" puts the cursor into Nr; Tab leads through X, Y, Z (incremental).
xdotool key alt+k
rows_stored() { [ "$(sqlite3 "$work/Torvelin.mdb" "SELECT count(*) FROM Koordinaten" 2>/dev/null)" = "$1" ]; }
for row in "1 100 0 0" "2 0 100 0" "3 0 0 100"; do
  set -- $row
  xdotool key alt+n # "&neu" stores the new row at once
  await "row $1 in the file" rows_stored "$1"
  for value in "$1" "$2" "$3" "$4"; do
    xdotool type --delay 20 "$value"; xdotool key Tab
  done
done
xdotool key alt+b # "&berechnen"
rows=""
for _ in $(seq 1 100); do
  rows=$(sqlite3 "$work/Torvelin.mdb" "SELECT group_concat(bw, ' ') FROM (SELECT bw FROM Koordinaten ORDER BY Nr)" 2>/dev/null || true)
  [ "$rows" = "90.0 90.0 0.0" ] && break
  sleep 0.1
done
[ "$rows" = "90.0 90.0 0.0" ] || fail "bends after berechnen: '$rows'"
echo "three points typed and computed: bends $rows"

# Menu "3-D Ansicht" (third entry of the menu bar).
xdotool mousemove --window "$main_window" 140 8 click 1
view=""
for _ in $(seq 1 100); do
  view=$(windows | grep -v "^$main_window\$" | head -n 1 || true)
  [ -n "$view" ] && break
  sleep 0.1
done
[ -n "$view" ] || fail "no 3D view"

probe_view() { "$probe" "$view" "$work/$1.png" 2>/dev/null; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }
# The picture once it has settled on something other than $2: the same twice in a row, so a
# frame in the middle of a build is not taken for its end.
settled() { # $1: name of the screenshot, $2: hash the picture must leave
  local last="" now=""
  for _ in $(seq 1 60); do
    now=$(probe_view "$1")
    if [ "$(field hash "$now")" != "${2:-}" ] && [ "$now" = "$last" ]; then
      echo "$now"
      return
    fi
    last=$now
    sleep 0.25
  done
  echo "$now"
}

whole=$(settled whole "")
echo "whole tube: $whole"
[ "$(field box "$whole")" != none ] || fail "no black picture in the 3D view"
white_whole=$(field white "$whole")
[ "$white_whole" -gt 500 ] || fail "the tube is not drawn in white ($white_whole pixels)"

# The arrows sit left and right in the stepper's room below the picture: the picture's
# top-left corner (inside its border) is 11 pixels right of and below the room's origin.
box=$(field box "$whole")
IFS=, read -r left top _ _ <<<"$box"
origin_x=$((left - 11)); origin_y=$((top - 11))
arrow_y=$((origin_y + 469 + 21))
click_arrow() { # $1: -1 for "<-", +1 for "->"
  local x=$((origin_x + 220 + 14))
  [ "$1" -gt 0 ] && x=$((origin_x + 220 + 136))
  xdotool mousemove --window "$view" "$x" "$arrow_y" click 1
}

click_arrow +1
one=$(settled bend1 "$(field hash "$whole")")
echo "after -> (bend 1): $one"
click_arrow +1
two=$(settled bend2 "$(field hash "$one")")
echo "after -> (bend 2): $two"
click_arrow -1
back=$(settled back1 "$(field hash "$two")")
echo "after <- (bend 1): $back"

[ "$(field hash "$one")" != "$(field hash "$whole")" ] || fail "\"->\" changed nothing"
[ "$(field white "$one")" -lt "$white_whole" ] || fail "bend 1 is not less than the whole tube"
[ "$(field white "$two")" -gt "$(field white "$one")" ] || fail "bend 2 is not more than bend 1"
[ "$(field hash "$back")" = "$(field hash "$one")" ] || fail "\"<-\" did not bring bend 1 back"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself"
echo "1 passed, 0 failed"
