#!/usr/bin/env bash
# Springback in the real program under Xvfb, driven by keys and clicks: a machine with points
# for the job's material, chosen with "OK": the bending grid shows the column "Maschine", the
# springback window lists the points, and the worksheet printed to PDF names the angle to set
# and the machine's limit the tube breaks.
# Usage: springback.sh <program> <window_probe> <pictures folder> <docs folder>
# With TORVELIN_E2E_DOCS=1 the guide's pictures are also copied into the docs pictures folder.
set -euo pipefail
program="$1"
probe="$2"
pictures="$3"
docs_pictures="$4"

# shellcheck source=one_program.sh
source "$(dirname "$0")/one_program.sh"

mkdir -p "$pictures"

# ---- the road ----

begin "program starts"
start_program

begin "material and tube data"
xdotool key alt+r
shows "$main" "Werkstoff:" "Rohrdaten has no material field"
fill "$main" "Werkstoff:" "St37"
fill "$main" "Biegeradius mm.:" "50"
fill "$main" "Rohrdurchm. mm.:" "20"
fill "$main" "Materialstreckung in %" "0"
db_wait "SELECT Werkstoff FROM Rohrdaten ORDER BY rowid LIMIT 1" "St37"
xdotool key alt+k
shows "$main" "Biegung X" "alt+k did not show Koordinaten"
type_points "$main" "1 100 0 0" "2 0 100 0" "3 0 0 100"
xdotool key alt+b
db_wait "SELECT group_concat(bw, ' ') FROM (SELECT bw FROM Koordinaten ORDER BY Nr)" \
    "90.0 90.0 0.0"
xdotool key alt+t
shows "$main" "Infos zu diesem Auftrag:" "alt+t did not show the bending table"
[ "$(locate text "$main" "Maschine")" = none ] || fail "a column Maschine before any machine"

begin "machine with springback points"
# A box far off the tube that takes tubes of 200 mm at most, and two points for St37 and one
# for another material.
q "INSERT INTO Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z,
    p3x, p3y, p3z, p4x, p4y, p4z, p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, p8x, p8y, p8z,
    MaxRohrlaenge)
    VALUES ('Rollbieger', 5000, 0, 100, 5100, 0, 100, 5100, 0, 0, 5000, 0, 0,
    5000, 100, 100, 5100, 100, 100, 5100, 100, 0, 5000, 100, 0, 200);
    INSERT INTO Rueckfederung (Maschine, Werkstoff, Soll, Einstellen) VALUES
    ('Rollbieger', 'St37', 90, 93.5), ('Rollbieger', 'St37', 45, 46),
    ('Rollbieger', 'Alu', 90, 97)" || fail "the machine cannot be stored"
open_view
menu alt+m
xdotool key Down Return # "bearbeiten/auswählen"
machine=$(window "Maschine")
shows "$machine" "Rollbieger" "the machine list"
click_text "$machine" "Rückfederung..."
points=$(window "Rückfederung")
shows "$points" "93,5" "the springback window's points"
shot "$points" 21-rueckfederung
guide_matches "$points" 21-rueckfederung "Sollwinkel" "Maschinenwinkel" "neu" "löschen" \
    "schließen"
front "$points"
xdotool key Escape
gone "Rückfederung"
click_text "$machine" "OK"
gone "Maschine"

begin "grid column Maschine"
front "$main"
xdotool key alt+t
shows "$main" "Maschine" "the bending grid has no column Maschine"
shows "$main" "93,5" "the bending grid's machine angle"
shot "$main" 20-biegedaten-maschine
guide_matches "$main" 20-biegedaten-maschine "Maschine" "Markierung" "Bearbeiten"

begin "Druck to a PDF"
click_text "$main" "Druck"
preview=$(window "Arbeitsblatt - Druckvorschau")
save_sheet_as_pdf "$preview"
pdftotext -layout "$pdf" "$work/arbeitsblatt.txt" || fail "pdftotext cannot read the PDF"
angles=$(grep -c "Maschine: 93,5" "$work/arbeitsblatt.txt" || true)
[ "$angles" = 2 ] || fail "not 2 machine angles on the worksheet: $(cat "$work/arbeitsblatt.txt")"
grep -q "Rohr 257 mm lang: die Maschine nimmt höchstens 200 mm." "$work/arbeitsblatt.txt" ||
    fail "the worksheet does not name the tube too long: $(cat "$work/arbeitsblatt.txt")"
echo "worksheet: $angles machine angles"
front "$preview"
xdotool key Escape
gone "Arbeitsblatt - Druckvorschau"

end_program
if [ "${TORVELIN_E2E_DOCS:-}" = 1 ]; then
    mkdir -p "$docs_pictures"
    cp "$pictures/20-biegedaten-maschine.png" "$pictures/21-rueckfederung.png" "$docs_pictures"/
    echo "pictures copied to $docs_pictures"
fi
echo "1 passed, 0 failed"
