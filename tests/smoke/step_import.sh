#!/usr/bin/env bash
# The real program under Xvfb: "STEP-Modell importieren..." with a ten-bend tube file, the
# file typed into the file dialog (no question over the empty table), "&berechnen", menu
# "3-D Ansicht". The table must hold
# the eleven points, the tube data the model's radius and diameter, and the view the tube.
# Then a 50 MB model of loose points: its progress window shows, "Abbrechen" (Escape) closes it,
# the reading process is gone with it, and the table keeps its eleven rows, with no message.
# Last a 50 MB model of boxes, which names no tube surface: the message comes without any
# progress window, Enter closes it, and the table still holds its eleven rows.
set -euo pipefail
program="$1"
probe="$2"
writer="$3"
# shellcheck source=run_program.sh
source "$(dirname "$0")/run_program.sh"
"$writer" "$work/rohr.step" || fail "could not write the model"
start_program "$program"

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

sql() { sqlite3 "$work/Torvelin.mdb" "$1" 2>/dev/null || true; }
# Waits until the query gives the text wanted; prints what it gave last.
wait_for() { # $1: query, $2: text wanted
  local got=""
  for _ in $(seq 1 100); do
    got=$(sql "$1")
    [ "$got" = "$2" ] && break
    sleep 0.1
  done
  echo "$got"
}

# "Koordinaten", then the import; the file dialog takes the path typed into its name field.
xdotool key alt+k alt+i
file_dialog() { dialog=$(window_named 'STEP-Modell importieren'); [ -n "$dialog" ]; }
await "the file dialog" file_dialog
focus_window "$dialog"
xdotool type --delay 10 "$work/rohr.step"
xdotool key Return
# The table is empty at start: the points are taken without a question.
question_box() { question=$(window_named 'Torvelin'); [ -n "$question" ]; }

count=$(wait_for "SELECT count(*) FROM Koordinaten" 11)
[ -z "$(window_named 'Torvelin')" ] || fail "a question over an empty table"
[ "$count" = 11 ] || fail "rows after the import: '$count'"
first=$(sql "SELECT XA || ' ' || YA || ' ' || ZA FROM Koordinaten WHERE Nr = 1")
echo "imported: $count rows, the first at $first"

focus_window "$main_window"
xdotool key alt+b # "&berechnen"
bends=$(wait_for "SELECT count(*) FROM Koordinaten WHERE bw > 0" 10)
[ "$bends" = 10 ] || fail "bends after berechnen: '$bends'"
radius=$(sql "SELECT DISTINCT biegeradius FROM Koordinaten")
diameter=$(sql "SELECT DISTINCT rohrdurch FROM Koordinaten")
[ "$radius" = "50.0" ] && [ "$diameter" = "20.0" ] ||
  fail "tube data after berechnen: radius '$radius', diameter '$diameter'"
echo "computed: 10 bends, radius $radius, diameter $diameter"

# Menu "3-D Ansicht" (third entry of the menu bar).
xdotool mousemove --window "$main_window" 140 8 click 1
view=""
for _ in $(seq 1 100); do
  view=$(windows | grep -v "^$main_window\$" | head -n 1 || true)
  [ -n "$view" ] && break
  sleep 0.1
done
[ -n "$view" ] || fail "no 3D view"

# The picture once it is the same twice in a row (the build has ended).
last="" now=""
for _ in $(seq 1 80); do
  now=$("$probe" "$view" "$work/step-import.png" 2>/dev/null)
  [ -n "$now" ] && [ "$now" = "$last" ] && break
  last=$now
  sleep 0.25
done
echo "3D view: $now"
white=$(sed -n 's/.*white=\([^ ]*\).*/\1/p' <<<"$now")
[ "${white:-0}" -gt 500 ] || fail "the tube is not drawn in white (${white:-0} pixels)"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself"

# A large model of loose points, which the reader chews on for many seconds.
"$writer" "$work/gross.step" points || fail "could not write the large file"
focus_window "$main_window"
xdotool key alt+k alt+i
await "the file dialog again" file_dialog
focus_window "$dialog"
xdotool type --delay 10 "$work/gross.step"
xdotool key Return
progress_window() {
  progress=$(xdotool search --onlyvisible --name '^STEP-Modell importieren$' 2>/dev/null |
    grep -v "^$dialog\$" | head -n 1 || true)
  [ -n "$progress" ]
}
await "the progress window" progress_window
focus_window "$progress"
xdotool key Escape
progress_gone() { ! progress_window; }
await "the progress window to close" progress_gone
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after Abbrechen"
# The reading process is stopped by the same click that closes the window: none is left.
readers=$(pgrep -P "$app_pid" || true)
[ -z "$readers" ] || fail "the reading process still runs after Abbrechen: $readers"
[ -z "$(window_named 'Torvelin')" ] || fail "a message after Abbrechen"
count=$(sql "SELECT count(*) FROM Koordinaten")
[ "$count" = 11 ] || fail "rows after Abbrechen: '$count'"
echo "Abbrechen: the progress window closed, 11 rows kept"

"$writer" "$work/kisten.step" boxes || fail "could not write the model of boxes"
focus_window "$main_window"
xdotool key alt+k alt+i
await "the file dialog a third time" file_dialog
focus_window "$dialog"
xdotool type --delay 10 "$work/kisten.step"
xdotool key Return
# Whichever comes first: a progress window means the model is being read.
progress_or_message() { progress_window || question_box; }
await "the message about the boxes" progress_or_message
progress_window && fail "a progress window over a model without a tube surface"
[ -n "${SMOKE_KEEP:-}" ] && "$probe" "$question" "$work/no-tube.png" >/dev/null 2>&1
focus_window "$question"
xdotool key Return
message_gone() { [ -z "$(window_named 'Torvelin')" ]; }
await "the message to close" message_gone
count=$(sql "SELECT count(*) FROM Koordinaten")
[ "$count" = 11 ] || fail "rows after the model of boxes: '$count'"
echo "a model without a tube surface: refused at once, 11 rows kept"

# Over the eleven rows the question comes, and Enter is its "Ja" (the file was just chosen).
"$writer" "$work/drei.step" three || fail "could not write the three-point tube"
focus_window "$main_window"
xdotool key alt+k alt+i
await "the file dialog a fourth time" file_dialog
focus_window "$dialog"
xdotool type --delay 10 "$work/drei.step"
xdotool key Return
await "the question over the eleven rows" question_box
focus_window "$question"
xdotool key Return
count=$(wait_for "SELECT count(*) FROM Koordinaten" 3)
[ "$count" = 3 ] || fail "rows after Enter on the question: '$count'"
echo "the question over a table: Enter takes the new points"
echo "1 passed, 0 failed"
