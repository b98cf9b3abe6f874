#!/usr/bin/env bash
# A whole job as a workshop user lives it, in the real program under Xvfb, driven only by keys
# and clicks from outside: tube data, three points, the bending table, the 3D view and its
# stepper, a model file saved and opened again, a machine box, a job saved and reopened, a
# calibration, the worksheet as PDF, and the end. Afterwards the database file, the model file
# and the PDF are read back. Each window is kept as a picture in the pictures folder.
# Usage: workflow.sh <program> <window_probe> <picture_probe> <pictures folder> <docs folder>
# With TORVELIN_E2E_DOCS=1 the pictures are also copied into the docs pictures folder.
set -euo pipefail
program="$1"
probe="$2"
picture_probe="$3"
pictures="$4"
docs_pictures="$5"

# The program keeps its files beside itself, and the guide's picture of "Speicherort..." names
# them: a folder whose name says what it is.
work=$(mktemp -d "${TMPDIR:-/tmp}/werkstatt.XXXXXX")
xvfb_pid=""
app_pid=""
step="start"
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Also called inside $(...): the message goes to stderr, and the failing substitution ends the
# run through set -e.
fail() {
    {
        echo "FAIL in step \"$step\": $*"
        # What the screen showed when it failed, beside the pictures taken so far.
        local root
        root=$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
        [ -n "$root" ] && "$probe" shot "$root" "$pictures/fehler-${step// /-}.png" 2>/dev/null
        echo "pictures so far: $pictures"
        ls "$pictures" 2>/dev/null || true
        [ -f "$work/app.log" ] && grep -v XDG_RUNTIME_DIR "$work/app.log" || true
    } >&2
    exit 1
}
begin() {
    step="$1"
    echo "== $step"
}

mkdir -p "$pictures"
# Only the failure pictures of an earlier run: the others are taken anew, and the folder is
# shared with the other runs, which may be at work beside this one.
rm -f "$pictures"/fehler-*.png
cp "$program" "$work/torvelin"
cp "$(dirname "$program")"/libtorvelin-*.so "$work/" # its modules, found beside it

# shellcheck source=steps.sh
source "$(dirname "$0")/steps.sh"

# The pictures this run made, by name: the guide's pictures are these and no others.
made=()

# Opens a menu of the menu bar with a click and gives its window, the one of the program's
# visible windows that was not shown before.
open_menu() { # $1: window, $2: the menu's title
    local before id
    before=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | sort)
    click_text "$1" "$2"
    await "the menu $2" more_shown_than "$(wc -l <<<"$before")"
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        grep -qx "$id" <<<"$before" || {
            echo "$id"
            return 0
        }
    done
    fail "the menu $2 has no window"
}

# Width and height of the screen area from the first window's corner that takes in the others.
reach() { # $1: window, then the windows that overlap it
    local id X Y WIDTH HEIGHT left top right=0 bottom=0
    for id in "$@"; do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ -n "${left:-}" ] || {
            left=$X
            top=$Y
        }
        right=$((X + WIDTH > right ? X + WIDTH : right))
        bottom=$((Y + HEIGHT > bottom ? Y + HEIGHT : bottom))
    done
    echo "$((right - left)) $((bottom - top))"
}

# ---- the road ----

begin "program starts"
start_program

begin "tube data on Rohrdaten"
xdotool key alt+r
shows "$main" "Biegeradius mm.:" "alt+r did not show Rohrdaten"
fill "$main" "Biegeradius mm.:" "50"
fill "$main" "Rohrdurchm. mm.:" "20"
fill "$main" "Materialstreckung in %" "1,5"
shot "$main" 01-rohrdaten
guide_matches "$main" 01-rohrdaten "Biegeradius mm.:" "Materialstreckung in %" "Bearbeiten" \
    "neuer Auftrag" "Messung vergleichen..."

begin "points on Koordinaten with neu"
xdotool key alt+k
shows "$main" "Biegung X" "alt+k did not show Koordinaten"
type_points "$main" "1 100 0 0" "2 0 100 0" "3 0 0 100"

begin "a row deleted, taken back and deleted again through Bearbeiten"
rows="SELECT group_concat(Nr, ' ') FROM (SELECT Nr FROM Koordinaten ORDER BY Nr)"
type_points "$main" "4 0 0 50"
xdotool key alt+l # "löschen" takes the row that was typed last
db_wait "$rows" "1.0 2.0 3.0"
edit=$(open_menu "$main" "Bearbeiten")
click_text "$edit" "Rückgängig: Zeile löschen"
db_wait "$rows" "1.0 2.0 3.0 4.0"
gone_menu() { ! more_shown_than 1; }
await "the menu Bearbeiten closed" gone_menu
edit=$(open_menu "$main" "Bearbeiten")
click_text "$edit" "Wiederholen: Zeile löschen"
db_wait "$rows" "1.0 2.0 3.0"
await "the menu Bearbeiten closed" gone_menu
# The menu as the guide shows it: the step to take back named, none to take again.
edit=$(open_menu "$main" "Bearbeiten")
# shellcheck disable=SC2046
shot "$main" 11-bearbeiten $(reach "$main" "$edit")
guide_matches "$edit" 11-bearbeiten "Rückgängig: Zeile löschen" "Strg+Z"
[ "$("$probe" text "$edit" "Wiederholen: Zeile löschen")" = none ] ||
    fail "Wiederholen still offers the deletion that was taken again"
xdotool key Escape
await "the menu Bearbeiten closed" gone_menu
front "$main"

begin "berechnen"
xdotool key alt+b
db_wait "SELECT group_concat(bw, ' ') FROM (SELECT bw FROM Koordinaten ORDER BY Nr)" \
    "90.0 90.0 0.0"
shot "$main" 02-koordinaten
guide_matches "$main" 02-koordinaten "STEP-Modell importieren..." "Absolutwerte" "Biegung-Nr." \
    "Bearbeiten"
xdotool key alt+t
# A note for the workshop, kept with the job's first row.
where=$(locate text "$main" "Infos zu diesem Auftrag:")
[ "$where" != none ] || fail "no notes field"
read -r x y <<<"$where"
click_at "$main" "$x" $((y + 40))
xdotool type --delay 30 "Probestück Geländer"
shows "$main" "Probestück Geländer" "the notes field"
xdotool key alt+k # leaving the notes stores them
db_wait "SELECT notizen FROM Koordinaten WHERE Nr = 1" "Probestück Geländer"
shows "$main" "Biegung X" "alt+k did not show Koordinaten"
xdotool key alt+t
shows "$main" "Infos zu diesem Auftrag:" "alt+t did not show the bending table"
shot "$main" 03-biegedaten
guide_matches "$main" 03-biegedaten "Markierung" "Vorschub" "Bearbeiten"

begin "3-D Ansicht"
open_view
whole=$(picture)
echo "whole tube: $whole"
[ "$(value white "$whole")" -gt 500 ] || fail "no tube in the 3D view: $whole"

begin "stepper arrows"
click_text "$view" "->" bold 12
one=$(picture "$(value hash "$whole")")
echo "bend 1: $one"
[ "$(value white "$one")" -lt "$(value white "$whole")" ] || fail "-> did not show bend 1 alone"
click_text "$view" "<-" bold 12
back=$(picture "$(value hash "$one")")
echo "back to the whole tube: $back"
[ "$(value hash "$back")" = "$(value hash "$whole")" ] || fail "<- from bend 1 did not show the whole tube"

begin "model saved"
model="$work/rohr.3df"
front "$view"
save_model "$model"
head -c 11 "$model" | grep -q '^3DFILEMODEL$' || fail "the model file does not start with 3DFILEMODEL"

begin "model opened again"
front "$view"
menu alt+d
xdotool key n # an empty scene first, so the picture can only come back from the file
empty=$(picture "$(value hash "$whole")")
[ "$(value white "$empty")" -eq 0 ] || fail "Neu left the tube in the picture: $empty"
xdotool key ctrl+o # the menu's access key is an umlaut, the shortcut is plain
answer_file_dialog "Öffnen" "$model"
opened=$(picture "$(value hash "$empty")")
echo "opened: $opened"
[ "$(value white "$opened")" -gt 500 ] || fail "the opened model shows no tube: $opened"
# Saved once more, the opened model gives the same file: every point and line came back.
front "$view"
save_model "$work/wieder.3df"
cmp -s "$model" "$work/wieder.3df" || fail "the opened model saves differently from the file it came from"

begin "machine window"
front "$view"
menu alt+m
xdotool key Down Return # "bearbeiten/auswählen", below "zeige Maschine"
machine=$(window "Maschine")
click_text "$machine" "neu"
xdotool type --delay 20 "Testbieger" # "neu" puts the cursor into the name
shows "$machine" "Testbieger" "the machine's name"
# A box 160 mm long along the tube, 60 mm deep and 40 mm high; P1 to P4 the face at the tube,
# P5 to P8 under them.
corners=("80 0 0" "-80 0 0" "-80 0 -60" "80 0 -60" "80 40 0" "-80 40 0" "-80 40 -60" "80 40 -60")
for k in 1 2 3 4 5 6 7 8; do
    read -r -a places <<<"$(locate field "$machine" "P$k" 0)"
    # The first three right of the label; the sketch further right also shows the corner names.
    [ "${#places[@]}" -ge 6 ] || fail "no three fields beside P$k: ${places[*]}"
    read -r -a xyz <<<"${corners[k - 1]}"
    for axis in 0 1 2; do
        type_into "$machine" "${places[2 * axis]}" "${places[2 * axis + 1]}" "${xyz[axis]}" \
            "P$k $((axis + 1))"
    done
done
shot "$machine" 05-maschine
guide_matches "$machine" 05-maschine "OK" "Rückfederung..."

begin "machine OK"
click_text "$machine" "OK"
gone "Maschine"
db_wait "SELECT name, p1x, p3z, p8y FROM Maschine" "Testbieger|80.0|-60.0|40.0"
# The outline shows with the view's next frame: a click on the picture without moving draws
# it and changes nothing else.
front "$view"
click_at "$view" 100 100
outlined=$(picture)
echo "with the machine: $outlined"
[ "$(value other "$outlined")" -gt "$(value other "$opened")" ] || fail "no machine outline drawn"
# The job's tube again, as "3-D Ansicht" builds it, now with the machine.
click_text "$main" "3-D Ansicht"
both=$(picture "$(value hash "$outlined")")
echo "tube and machine: $both"
[ "$(value white "$both")" -gt 500 ] && [ "$(value other "$both")" -gt "$(value other "$whole")" ] ||
    fail "not both tube and machine in the picture: $both"
shot "$view" 04-3d-ansicht
guide_matches "$view" 04-3d-ansicht "Objekt ändern" "Perspektive ändern" "Maßstab" \
    "Objekt drehen (XY)"

begin "Ende of the 3D view"
front "$view"
menu alt+d
xdotool key Up Return # "Ende", the last entry: Up from the first wraps round to it
gone "Torvelin - Engine" 790

begin "job saved through Datei"
click_text "$main" "Datei"
jobs=$(window "Auftrag")
front "$jobs"
xdotool type --delay 30 "R4711" # the name field has the cursor
shows "$jobs" "R4711" "the job's name"
click_text "$jobs" "speichern"
gone "Auftrag"
db_wait "SELECT count(*) FROM [R4711]" "3"
db_wait "SELECT count(*) FROM Rohrdaten WHERE Auftrag = 'R4711'" "1"
[ "$(locate text "$main" "R4711")" != none ] || fail "the main window does not show the job R4711"

begin "job reopened through Datei"
click_text "$main" "neuer Auftrag"
db_wait "SELECT count(*) FROM Koordinaten" "0"
[ "$(locate text "$main" "KESTRALUX")" != none ] || fail "neuer Auftrag did not go back to KESTRALUX"
click_text "$main" "Datei"
jobs=$(window "Auftrag")
click_text "$jobs" "R4711" # the entry in the list puts its name into the name field
shot "$jobs" 06-auftrag
guide_matches "$jobs" 06-auftrag "Gespeichert" "Notiz" "aktualisieren" "Speicherort..." \
    "Bearbeiten"

begin "Speicherort filled in and cancelled"
settings_before=$(cat "$work/Torvelin.ini" 2>/dev/null || true)
click_text "$jobs" "Speicherort..."
place=$(window "Speicherort der Aufträge")
front "$place"
xdotool key alt+p # the server: its fields open for typing
fill "$place" "Host:" "werkstatt-server"
fill "$place" "Port:" "5432"
fill "$place" "Datenbank:" "auftraege"
fill "$place" "Benutzer:" "biegerei"
shot "$place" speicherort
guide_matches "$place" speicherort "PostgreSQL-Server für alle Arbeitsplätze" "Host:" \
    "Datenbank:" "Benutzer:" "Verbindung prüfen" "Abbrechen" "Datenbankdatei:"
click_text "$place" "Abbrechen"
gone "Speicherort der Aufträge"
[ "$(cat "$work/Torvelin.ini" 2>/dev/null || true)" = "$settings_before" ] ||
    fail "Abbrechen changed the settings: $(cat "$work/Torvelin.ini")"
click_text "$jobs" "öffnen"
gone "Auftrag"
[ "$(locate text "$main" "R4711")" != none ] || fail "the main window does not show the job R4711"

begin "calibration through ?"
front "$main"
xdotool key alt+r
shows "$main" "Biegeradius mm.:" "alt+r did not show Rohrdaten"
xdotool key alt+question # "&?" is enabled: the job brought its bend radius back
calibration=$(window "Einstellung Maschinendaten")
fill "$calibration" "Ausgangslänge Material in mm.:" "1000"
fill "$calibration" "Start Biegung bei Markierung mm.:" "300"
click_text "$calibration" "START"
[ "$(locate text "$calibration" "681,5" bold)" != none ] || fail "START shows no target 681,5"
fill "$calibration" "Länge Maß 1 aussen-aussen in mm.:" "362" 1
fill "$calibration" "Länge Maß 2 aussen-aussen in mm.:" "690" 1
shot "$calibration" 07-einstellung
guide_matches "$calibration" 07-einstellung "Korrektur" "Winkel nach Entlasten"
click_text "$calibration" "Korrektur"
message=$(window "Torvelin")
[ "$(locate text "$message" "Biegeradius Ist = 52 Materialstreckung = 1,47 %")" != none ] ||
    fail "the correction message does not say radius 52 and stretch 1,47"
front "$message"
xdotool key Return
gone "Torvelin"
gone "Einstellung Maschinendaten"
# The next computation works with the corrected radius and stretch, in the job's own table.
front "$main"
xdotool key alt+k
shows "$main" "Biegung X" "alt+k did not show Koordinaten"
xdotool key alt+b
db_wait "SELECT DISTINCT biegeradius || ' ' || rohrdurch || ' ' || streckung FROM [R4711]" \
    "52.0 20.0 1.47"
xdotool key alt+r
shows "$main" "Biegeradius mm.:" "alt+r did not show Rohrdaten"
shot "$main" 08-rohrdaten-kalibriert
guide_matches "$main" 08-rohrdaten-kalibriert "Biegeradius mm.:" "Materialstreckung in %" \
    "Messung vergleichen..."

begin "Druck to a PDF"
click_text "$main" "Druck"
preview=$(window "Arbeitsblatt - Druckvorschau")
shot "$preview" 09-druckvorschau
guide_matches "$preview" 09-druckvorschau "Als PDF speichern …"
save_sheet_as_pdf "$preview"
front "$preview"
xdotool key Escape
gone "Arbeitsblatt - Druckvorschau"

end_program

begin "database file"
db="$work/Torvelin.mdb"
q() { sqlite3 -separator ' ' "$db" "$1"; }
[ "$(q "SELECT group_concat(Nr || ':' || bw || '/' || vw, ' ') FROM (SELECT * FROM [R4711] ORDER BY Nr)")" \
    = "1.0:90.0/0.0 2.0:90.0/90.0 3.0:0.0/0.0" ] || fail "the job's rows: $(q "SELECT * FROM [R4711]")"
[ "$(q "SELECT notizen FROM [R4711] WHERE Nr = 1")" = "Probestück Geländer" ] ||
    fail "the job's notes are lost"
[ "$(q "SELECT count(*) FROM Koordinaten")" = 0 ] || fail "neuer Auftrag left rows in Koordinaten"
[ "$(q "SELECT Auftrag FROM Rohrdaten WHERE Auftrag IS NOT NULL")" = "R4711" ] ||
    fail "Rohrdaten: $(q "SELECT * FROM Rohrdaten")"
[ "$(q "SELECT name, p1x, p1y, p1z, p2x, p4z, p5y, p7x, p7y, p7z, p8x FROM Maschine")" = \
    "Testbieger 80.0 0.0 0.0 -80.0 -60.0 40.0 -80.0 40.0 -60.0 80.0" ] ||
    fail "Maschine: $(q "SELECT * FROM Maschine")"

begin "model file"
# The whole tube: one line, its counts, and as many point and line records as they say.
points=$(sed -n 's/.*NUM_POINTS = *\([0-9]*\).*/\1/p' "$model")
lines=$(sed -n 's/.*NUM_LINES = *\([0-9]*\).*/\1/p' "$model")
[ "$(wc -l <"$model")" = 1 ] || fail "the model file is not one line"
[ "$(tail -c 2 "$model" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the model file does not end with CR LF"
[ "${points:-0}" -gt 10 ] && [ "${lines:-0}" -gt 10 ] || fail "model counts: $points points, $lines lines"
[ "$(grep -o '<P>' "$model" | wc -l)" = "$points" ] || fail "not $points point records"
[ "$(grep -o '<L>' "$model" | wc -l)" = "$lines" ] || fail "not $lines line records"
echo "model file: $points points, $lines lines"

begin "worksheet PDF"
pdftotext -layout "$pdf" "$work/arbeitsblatt.txt" || fail "pdftotext cannot read the PDF"
# The header of a saved job, its notes, the saved job's headings, and one block per bend in the
# order of the bend numbers.
for expected in "TORVELIN - ARBEITSBLATT" \
    "Auftrag *** Info: R4711 *** Biegeradius:52 *** Rohrdurchm.:20 *** Materialstreckung:1,47" \
    "*** Biegerichtung:links *** Verdrehwinkel:im Uhrzeigersinn *** Probestück" "Geländer" "Biegung-Nr. Markierung Vorschub Biegewinkel Verdrehung Verdrehung" \
    "1 48 48 90 0 0" "2 124,5 -4 90 90 90" "3 253 48 0 0 90" \
    "Koordinaten ink. X/Y/Z: 0 100 0" "Koodinaten abs. X/Y/Z: 100 100 100" "Seite: 1"; do
    grep -qF -- "$expected" <(sed 's/^ *//; s/  */ /g' "$work/arbeitsblatt.txt") ||
        fail "the worksheet lacks \"$expected\": $(cat "$work/arbeitsblatt.txt")"
done
# "Verdrehwinkel:" is the header's twist sense; the heading is the working table's alone.
! grep -q "Verdrehwinkel\($\| \)" "$work/arbeitsblatt.txt" ||
    fail "a saved job printed with the working table's headings"
[ "$(grep -c 'Koodinaten abs. X/Y/Z:' "$work/arbeitsblatt.txt")" = 3 ] || fail "not three bend blocks"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$pictures/10-arbeitsblatt" ||
    fail "pdftoppm cannot draw the PDF"
made+=(10-arbeitsblatt)

begin "the guide's pictures"
# Each picture the guide shows is made by this run, and the guide's folder holds no other.
guide="$docs_pictures/../Anleitung.md"
shown=$(grep -o 'bilder/[^)]*\.png' "$guide" | sed 's|bilder/||; s|\.png$||' | sort -u)
# springback.sh makes and checks the pictures of the springback points.
ours=$(printf '%s\n' "${made[@]}" 20-biegedaten-maschine 21-rueckfederung 22-messung \
    23-biegedaten-korrektur | sort -u)
[ "$shown" = "$ours" ] || fail "the guide shows pictures this run does not make, or lacks some" \
    "it makes: $(diff <(echo "$shown") <(echo "$ours") | grep '^[<>]' | tr '\n' ' ')"
if [ "${TORVELIN_E2E_DOCS:-}" = 1 ]; then
    mkdir -p "$docs_pictures"
    for name in "${made[@]}"; do cp "$pictures/$name.png" "$docs_pictures"/; done
    echo "pictures copied to $docs_pictures"
fi
kept=$(cd "$docs_pictures" && ls | sed 's|\.png$||' | sort)
[ "$kept" = "$ours" ] || fail "docs/bilder holds other files than the guide's pictures:" \
    "$(diff <(echo "$kept") <(echo "$ours") | grep '^[<>]' | tr '\n' ' ')"
echo "pictures: $pictures"
echo "1 passed, 0 failed"
