#!/usr/bin/env bash
# A heat-exchanger coil of 200 bends in the real program under Xvfb: its points imported from a
# file, "berechnen", the whole coil in the 3D view without a word of a limit, the stepper to the
# last bend, and its model file (146,000 points) saved, opened and saved again byte for byte.
# Usage: coil.sh <program> <window_probe> <picture_probe>
set -euo pipefail
program="$1"
probe="$2"
picture_probe="$3"

# shellcheck source=one_program.sh
source "$(dirname "$0")/one_program.sh"

# A helix of radius 150 and pitch 60 per turn, ten points a turn, as increments: every leg
# about 93 mm, every bend about 36 degrees.
points="$work/wendel.csv"
awk 'BEGIN {
    pi = atan2(0, -1); r = 150; step = 36 * pi / 180; rise = 6
    print "Nr;X;Y;Z"
    for (k = 1; k <= 200; ++k)
        printf "%d;%.3f;%.3f;%.3f\n", k, r * (cos(k * step) - cos((k - 1) * step)),
            r * (sin(k * step) - sin((k - 1) * step)), rise
}' >"$points"

# ---- the road ----

begin "program starts"
start_program

begin "tube data"
tube_data 20 10

begin "points imported"
xdotool key alt+k
shows "$main" "Biegung X" "alt+k did not show Koordinaten"
grid=$(locate text "$main" "Länge")
[ "$grid" != none ] || fail "no coordinates grid"
read -r gx gy <<<"$grid"
xdotool mousemove --window "$main" "$gx" "$((gy + 60))" click 3 # the grid's own menu
sleep 0.3
xdotool key Down Down Return # "Punkte importieren..."
answer_file_dialog "Punkte importieren" "$points"
db_wait "SELECT count(*) FROM Koordinaten" "200"

begin "berechnen"
front "$main"
xdotool key alt+b
db_wait "SELECT count(bw) FROM Koordinaten" "200"

begin "3-D Ansicht"
open_view
# 200 bends take a moment to build: the picture is read until it holds the coil.
coil_shown() {
    built=$(picture)
    [ "$(value white "$built")" -gt 500 ]
}
await "the coil in the 3D view" coil_shown
menu alt+w
xdotool key e # "Einpassen": the whole coil into the picture
whole=$(picture "$(value hash "$built")")
echo "whole coil: $whole"
[ "$(value white "$whole")" -gt 500 ] || fail "no coil after Einpassen: $whole"
[ "$("$probe" lighttext "$view" "Es werden nur" || true)" = none ] ||
    fail "the view shows only a part of the coil"

begin "stepper to the last bend"
arrow=$(locate text "$view" "<-" bold 12)
[ "$arrow" != none ] || fail "no <- under the picture"
read -r ax ay <<<"$arrow"
type_into "$view" "$((ax + 53))" "$ay" "199" "between the arrows" # the field right of <-
before=$(picture "$(value hash "$whole")")
echo "bend 199: $before"
click_text "$view" "->" bold 12
last=$(picture "$(value hash "$before")")
echo "bend 200: $last"
[ "$(value hash "$last")" = "$(value hash "$whole")" ] ||
    fail "-> to the last bend does not show the whole coil: $last"

begin "model file"
model="$work/wendel.3df"
save_model "$model"
head -c 60 "$model" | grep -q "NUM_POINTS = 146000 NUM_LINES = 275200" ||
    fail "the model file does not hold the coil: $(head -c 60 "$model")"
front "$view"
menu alt+d
xdotool key n
empty=$(picture "$(value hash "$last")")
xdotool key ctrl+o
answer_file_dialog "Öffnen" "$model"
opened=$(picture "$(value hash "$empty")")
echo "opened: $opened"
[ "$(value white "$opened")" -gt 500 ] || fail "the opened coil shows nothing: $opened"
front "$view"
save_model "$work/wieder.3df"
cmp -s "$model" "$work/wieder.3df" || fail "the opened coil saves differently from its file"

end_program
echo "1 passed, 0 failed"
