#!/usr/bin/env bash
# A tube whose long straight swings through a thin plate of a machine with its middle only, both
# end rings staying clear, in the real program under Xvfb, driven by keys and clicks: the 3D view
# draws the straight in the contact red and names the bend that swings it there.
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
# A straight of 1000, bent by 90 at bend 2, then 100 on: bend 2 swings the straight into its
# place along the view's -Z, where the next feed moves it by 80 to x = -80.
type_points "$main" "1 0 0 0" "2 1000 0 0" "3 0 100 0"
xdotool key alt+b
db_wait "SELECT count(bw) FROM Koordinaten" "3"

begin "3-D Ansicht"
open_view
alone=$(picture)
echo "tube alone: $alone"
[ "$(value white "$alone")" -gt 20 ] && [ "$(value contact "$alone")" = 0 ] ||
    fail "the tube without a machine: $alone"

begin "thin plate chosen"
# A plate 5 thick across the straight's middle (500 out from the bend's corner), 100 wide
# round x = -80 and 100 high round the tube: P1 to P4 its face at z = -492.5 and -487.5 in the
# window's coordinates (the outline puts z - 20 of the bend radius), P5 to P8 100 further in y.
q "INSERT INTO Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z,
    p3x, p3y, p3z, p4x, p4y, p4z, p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, p8x, p8y, p8z)
    VALUES ('Blech', -130, -60, -492.5, -30, -60, -492.5, -30, -60, -487.5, -130, -60, -487.5,
    -130, 40, -492.5, -30, 40, -492.5, -30, 40, -487.5, -130, 40, -487.5)" ||
    fail "the machine cannot be stored"
choose_machine Blech
hit=$(picture "$(value hash "$alone")")
echo "with the plate: $hit"
[ "$(value contact "$hit")" -gt 5 ] || fail "the straight through the plate is not red: $hit"

begin "notice of the bend that swings the straight through"
click_text "$main" "3-D Ansicht"
rebuilt=$(picture)
echo "built again: $rebuilt"
[ "$(value contact "$rebuilt")" -gt 5 ] || fail "the new build draws no contact red: $rebuilt"
# The straight's lowest line meets the plate's far edge first, at about 75 degrees of bend 2.
# The probe tells this notice from none and from one that names the feed of bend 3 (which
# moves the straight into the plate for good), not one digit from another (the unit tests do).
[ "$(locate lighttext "$view" "Kollision: Biegung 2 trifft die Maschine ab")" != none ] ||
    fail "the view does not say that bend 2 swings the straight into the plate"
if [ -n "${TORVELIN_E2E_SHOTS:-}" ]; then
    "$probe" shot "$view" "$TORVELIN_E2E_SHOTS/plate.png" || true
fi

end_program
echo "1 passed, 0 failed"
