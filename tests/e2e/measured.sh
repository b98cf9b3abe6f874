#!/usr/bin/env bash
# A measured part in the real program under Xvfb, driven by keys and clicks: the design typed and
# computed, a machine chosen, the measuring arm's CSV of the first part bent compared (red and
# green), "Korrektur übernehmen", the grid's corrected columns, the report and the worksheet read
# back with pdftotext, Strg+Z, a scan's STEP model of the same part compared; and the mistakes
# people make (a letter in a tolerance, the correction taken twice, a file of another part).
# Usage: measured.sh <program> <window_probe> <fixtures folder> <pictures folder> <docs folder>
# With TORVELIN_E2E_DOCS=1 the guide's pictures are also copied into the docs pictures folder.
set -euo pipefail
program="$1"
probe="$2"
data="$3"
pictures="$4"
docs_pictures="$5"

# shellcheck source=one_program.sh
source "$(dirname "$0")/one_program.sh"

mkdir -p "$pictures"

# ---- the road ----

begin "program starts"
start_program

begin "design typed and computed"
xdotool key alt+r
fill "$main" "Werkstoff:" "Stahl"
fill "$main" "Biegeradius mm.:" "40"
fill "$main" "Rohrdurchm. mm.:" "20"
fill "$main" "Materialstreckung in %" "0"
db_wait "SELECT Werkstoff FROM Rohrdaten ORDER BY rowid LIMIT 1" "Stahl"
xdotool key alt+k
shows "$main" "Biegung X" "alt+k did not show Koordinaten"
mapfile -t rows <"$data/measured_design.txt"
type_points "$main" "${rows[@]}"
xdotool key alt+b
db_wait "SELECT group_concat(bw, ' ') FROM (SELECT bw FROM Koordinaten ORDER BY Nr)" \
    "90.0 45.0 90.0 60.0 120.0 30.0 0.0"

begin "job saved through Datei"
# Corrections belong to a saved job.
click_text "$main" "Datei"
jobs=$(window "Auftrag")
front "$jobs"
xdotool type --delay 30 "M100" # the name field has the cursor
shows "$jobs" "M100" "the job's name"
click_text "$jobs" "speichern"
gone "Auftrag"
db_wait "SELECT count(*) FROM [M100]" "7"

begin "machine chosen"
q "INSERT INTO Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z, p3x, p3y, p3z, p4x, p4y, p4z,
    p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, p8x, p8y, p8z)
    VALUES ('Rollbieger', 5000, 0, 100, 5100, 0, 100, 5100, 0, 0, 5000, 0, 0,
    5000, 100, 100, 5100, 100, 100, 5100, 100, 0, 5000, 100, 0)" || fail "no machine stored"
open_view
choose_machine Rollbieger

begin "a file of another part"
printf '1;0;0;0\r\n2;100;0;0\r\n3;100;100;0\r\n' >"$work/anderes.csv"
front "$main"
xdotool key alt+r
click_text "$main" "Messung vergleichen..."
answer_file_dialog "Messung öffnen" "$work/anderes.csv"
message=$(window "Torvelin")
shows "$message" "3 Punkte, der Auftrag braucht 8" "the message about another part"
front "$message"
xdotool key Return
gone "Torvelin"

begin "the first part compared"
cp "$data/measured_part.csv" "$work/teil1.csv"
front "$main"
click_text "$main" "Messung vergleichen..."
answer_file_dialog "Messung öffnen" "$work/teil1.csv"
compare=$(window "Messung vergleichen")
says "$compare" "außerhalb der Toleranz" "the verdict"
shot "$compare" 22-messung
red=$("$probe" count "$pictures/22-messung.png" 246,190,190)
green=$("$probe" count "$pictures/22-messung.png" 200,236,200)
[ "$red" -gt 1000 ] && [ "$green" -gt 1000 ] ||
    fail "the comparison is not red and green: $red red, $green green pixels"
echo "comparison: $red red and $green green pixels"
guide_matches "$compare" 22-messung "Korrektur übernehmen" "Bericht speichern..." \
    "Toleranz Vorschub ± mm:" "Vorschub Ist" "Biegung Soll"

begin "a letter in a tolerance"
fill "$compare" "Toleranz Vorschub ± mm:" "0,5x"
says "$compare" "Die Toleranzen müssen Zahlen ab 0 sein." "the tolerance that is no number"
fill "$compare" "Toleranz Vorschub ± mm:" "0,5"
says "$compare" "Werte außerhalb der Toleranz." "the verdict again"

begin "the report"
click_text "$compare" "Bericht speichern..."
answer_file_dialog "Bericht speichern" "$work/bericht.pdf"
await "the report" test -s "$work/bericht.pdf"
pdftotext -layout "$work/bericht.pdf" "$work/bericht.txt" || fail "pdftotext cannot read it"
[ "$(pdfinfo "$work/bericht.pdf" | sed -n 's/^Pages: *//p')" = 1 ] || fail "not one page"
pdftoppm -png -r 60 -singlefile "$work/bericht.pdf" "$pictures/messung-bericht" ||
    fail "pdftoppm cannot draw the report"
for expected in "TORVELIN - MESSUNG UND AUFTRAG" "Auftrag: M100" "Messung: teil1.csv" \
    "Maschine: Rollbieger" \
    "Werte außerhalb der Toleranz."; do
    grep -qF -- "$expected" "$work/bericht.txt" ||
        fail "the report lacks \"$expected\": $(cat "$work/bericht.txt")"
done

begin "Korrektur übernehmen, twice"
take=$(locate text "$compare" "Korrektur übernehmen")
[ "$take" != none ] || fail "no \"Korrektur übernehmen\" on the window"
# shellcheck disable=SC2086
click_at "$compare" $take
says "$compare" "Korrektur übernommen" "the correction's line"
db_wait "SELECT count(*) FROM Messkorrektur" "7"
db_wait "SELECT count(*) FROM Rueckfederung WHERE Maschine = 'Rollbieger' AND Werkstoff = 'Stahl'" "5"
# The button rests: the same part is not counted twice.
# shellcheck disable=SC2086
click_at "$compare" $take
[ "$(q "SELECT count(*) FROM Messkorrektur")" = 7 ] || fail "the correction was taken twice"
front "$compare"
xdotool key Escape
gone "Messung vergleichen"

begin "grid with the corrections"
front "$main"
xdotool key alt+t
shot "$main" 23-biegedaten-korrektur
# "Maschine" three times: under "Vorschub" and "Rotation" (their values with the corrections)
# and the angle to set with the springback points.
[ "$(locate text "$main" "Maschine" "" 0 3)" != none ] || fail "the grid has no corrected columns"

guide_matches "$main" 23-biegedaten-korrektur "Vorschub" "Rotation" "Maschine" "Bearbeiten"

begin "worksheet with the corrections"
click_text "$main" "Druck"
preview=$(window "Arbeitsblatt - Druckvorschau")
save_sheet_as_pdf "$preview"
pdftotext -layout "$pdf" "$work/arbeitsblatt.txt" || fail "pdftotext cannot read the PDF"
lines=$(grep -c "Maschine mit Korrektur: Vorschub" "$work/arbeitsblatt.txt" || true)
[ "$lines" = 7 ] || fail "not 7 corrected lines: $(cat "$work/arbeitsblatt.txt")"
# The second bend's values as the store gives them: its feed and twist with the corrections.
german() { sed 's/\.0$//; s/\./,/'; }
feed=$(q "SELECT round(k.Vorschub + c.mzb, 2) FROM Messkorrektur k JOIN [M100] c ON c.Nr = k.Nr
    WHERE k.Nr = 2 AND k.Auftrag = 'M100'" | german)
twist=$(q "SELECT round(k.Rotation + c.vw, 2) FROM Messkorrektur k JOIN [M100] c ON c.Nr = k.Nr
    WHERE k.Nr = 2 AND k.Auftrag = 'M100'" | german)
grep -qF "Maschine mit Korrektur: Vorschub $feed mm, Rotation $twist°" "$work/arbeitsblatt.txt" ||
    fail "the worksheet lacks bend 2's corrected values $feed / $twist: $(cat "$work/arbeitsblatt.txt")"
grep -q "Maschine: 9[2-4]," "$work/arbeitsblatt.txt" ||
    fail "the worksheet has no machine angle for 90°: $(cat "$work/arbeitsblatt.txt")"
echo "worksheet: bend 2 fed $feed mm, turned $twist°"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$pictures/messung-arbeitsblatt" ||
    fail "pdftoppm cannot draw the worksheet"
front "$preview"
xdotool key Escape
gone "Arbeitsblatt - Druckvorschau"

begin "Strg+Z takes the correction back"
front "$main"
xdotool key ctrl+z
db_wait "SELECT count(*) FROM Messkorrektur" "0"
db_wait "SELECT count(*) FROM Rueckfederung" "0"
[ "$(locate text "$main" "Maschine")" = none ] || fail "the grid keeps the corrected columns"

begin "a scan's STEP model compared"
cp "$data/measured_part.step" "$work/scan.step"
front "$main"
xdotool key alt+r
click_text "$main" "Messung vergleichen..."
answer_file_dialog "Messung öffnen" "$work/scan.step"
compare=$(window "Messung vergleichen")
shows "$compare" "Messung: scan.step" "the scan's file name"
says "$compare" "außerhalb der Toleranz" "the scan's verdict"
front "$compare"
xdotool key Escape
gone "Messung vergleichen"

end_program
if [ "${TORVELIN_E2E_DOCS:-}" = 1 ]; then
    mkdir -p "$docs_pictures"
    cp "$pictures/22-messung.png" "$pictures/23-biegedaten-korrektur.png" "$docs_pictures"/
    echo "pictures copied to $docs_pictures"
fi
echo "1 passed, 0 failed"
