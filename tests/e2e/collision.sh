#!/usr/bin/env bash
# A tube that runs into the machine, in the real program under Xvfb, driven by keys and clicks:
# the 3D view tells which bend hits the machine and draws those lines in the contact red, and
# the worksheet printed to PDF warns under the colliding bends.
# Usage: collision.sh <program> <window_probe> <picture_probe>
set -euo pipefail
program="$1"
probe="$2"
picture_probe="$3"

# shellcheck source=one_program.sh
source "$(dirname "$0")/one_program.sh"

# ---- the road ----

begin "program starts"
start_program

begin "tube data and points"
tube_data 20 10
xdotool key alt+k
shows "$main" "Biegung X" "alt+k did not show Koordinaten"
# The third piece goes down: the twist before the second bend turns the first piece up.
type_points "$main" "1 100 0 0" "2 0 100 0" "3 0 0 -100" "4 100 0 0"
xdotool key alt+b
db_wait "SELECT count(bw) FROM Koordinaten" "4"

begin "3-D Ansicht"
open_view
alone=$(picture)
echo "tube alone: $alone"
[ "$(value white "$alone")" -gt 500 ] && [ "$(value contact "$alone")" = 0 ] ||
    fail "the tube without a machine: $alone"
# The probe tells a notice from none, not one digit from another (the unit tests do that).
[ "$("$probe" lighttext "$view" "Kollision: Biegung 2 trifft die Maschine" || true)" = none ] ||
    fail "a collision is told before any machine is chosen"

begin "machine chosen"
# A box above the bending plane, 1000 long, 900 deep and 400 high, as a table row.
q "INSERT INTO Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z,
    p3x, p3y, p3z, p4x, p4y, p4z, p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, p8x, p8y, p8z)
    VALUES ('Rollbieger', -800, 0, 300, 200, 0, 300, 200, 0, -600, -800, 0, -600,
    -800, 400, 300, 200, 400, 300, 200, 400, -600, -800, 400, -600)" ||
    fail "the machine cannot be stored"
choose_machine Rollbieger
# "OK" draws the machine at once, and the tube shown already runs into it.
hit=$(picture "$(value hash "$alone")")
echo "with the machine: $hit"
[ "$(value contact "$hit")" -gt 50 ] || fail "no lines drawn in the contact red: $hit"
# ... and the line over the picture says so at once, before any new build.
[ "$(locate lighttext "$view" "Kollision: Biegung 2 trifft die Maschine")" != none ] ||
    fail "\"OK\" on a machine the tube hits says nothing over the picture"

begin "notice of the colliding bend"
click_text "$main" "3-D Ansicht"
rebuilt=$(picture)
echo "built again: $rebuilt"
[ "$(value contact "$rebuilt")" -gt 50 ] || fail "the new build draws no contact red: $rebuilt"
[ "$(locate lighttext "$view" "Kollision: Biegung 2 trifft die Maschine")" != none ] ||
    fail "the view does not say that bend 2 hits the machine"

begin "Druck to a PDF"
click_text "$main" "Druck"
preview=$(window "Arbeitsblatt - Druckvorschau")
save_sheet_as_pdf "$preview"
pdftotext -layout "$pdf" "$work/arbeitsblatt.txt" || fail "pdftotext cannot read the PDF"
warnings=$(grep -c "Achtung: Kollision mit der Maschine Rollbieger" "$work/arbeitsblatt.txt" || true)
[ "$warnings" = 3 ] || fail "not 3 warnings on the worksheet: $(cat "$work/arbeitsblatt.txt")"
# The first bend is free: its block closes without a warning before the second begins.
sed -n '/^ *1 /,/^ *2 /p' "$work/arbeitsblatt.txt" | grep -q "Achtung" &&
    fail "the free first bend carries a warning"
echo "worksheet: $warnings warnings"

begin "machine hidden"
front "$preview"
xdotool key Escape
gone "Arbeitsblatt - Druckvorschau"
front "$view"
menu alt+m
xdotool key Return # "zeige Maschine", off
no_notice() { [ "$("$probe" lighttext "$view" "Kollision: Biegung 2 trifft die Maschine" || true)" = none ]; }
await "the collision notice to go with the machine" no_notice

end_program
echo "1 passed, 0 failed"
