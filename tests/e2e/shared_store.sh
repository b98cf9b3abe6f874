#!/usr/bin/env bash
# Two stations of a workshop sharing one PostgreSQL server for their jobs, each a copy of the
# real program in a folder of its own (its own Torvelin.mdb, a Torvelin.ini naming the server),
# both under one Xvfb and driven by keys and clicks: a job saved by the first is listed and
# opened by the second, and one row changed by both at once keeps the first change; the second
# station is told so, nothing is written over unseen.
# Usage: shared_store.sh <program> <window_probe> <pg_serve> <pictures folder>
# Ends with 77 (skipped) when no server can run here, unless TORVELIN_REQUIRE_PG=1.
set -euo pipefail
program="$1"
probe="$2"
pg_serve="$3"
pictures="$4"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
a_pid=""
b_pid=""
pg_pid=""
step="start"
cleanup() {
    for pid in "$a_pid" "$b_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    # Its input closed, the helper ends the server and removes its folder.
    exec 3>&- 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    {
        echo "FAIL in step \"$step\": $*"
        # What the screen showed when it failed.
        local root shot="$pictures/fehler-gemeinsam-${step// /-}.png"
        root=$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
        [ -n "$root" ] && mkdir -p "$pictures" && "$probe" shot "$root" "$shot" 2>/dev/null &&
            echo "the screen: $shot"
        for s in a b; do
            if [ -f "$work/$s/app.log" ]; then
                sed "s/^/station $s: /" "$work/$s/app.log" | grep -v XDG_RUNTIME_DIR || true
            fi
        done
    } >&2
    exit 1
}
begin() {
    step="$1"
    echo "== $step"
}

# ---- the server ----

begin "server"
mkfifo "$work/pg.in"
"$pg_serve" start <"$work/pg.in" >"$work/pg.out" 2>"$work/pg.err" &
pg_pid=$!
exec 3>"$work/pg.in"
# Making a cluster takes a few seconds, more beside a compiler.
end=$((SECONDS + 180))
while ! grep -q . "$work/pg.out" && kill -0 "$pg_pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    sleep 0.1
done
if grep -q '^unavailable: ' "$work/pg.out"; then
    why=$(sed 's/^unavailable: //' "$work/pg.out")
    [ "${TORVELIN_REQUIRE_PG:-}" = 1 ] && fail "no PostgreSQL server can run here: $why"
    echo "SKIP: no PostgreSQL server can run here: $why"
    exit 77
fi
read -r pg_host pg_port pg_user pg_database <"$work/pg.out" || true
[ -n "${pg_database:-}" ] || fail "the server did not start: $(cat "$work/pg.err")"
echo "server: $pg_host port $pg_port"

# What the server holds, as a third program sees it.
sq() { "$pg_serve" query "$pg_host" "$pg_port" "$pg_user" "$pg_database" "$1" 2>/dev/null || true; }
pg_wait() { # $1: query, $2: expected
    local got=""
    for _ in $(seq 1 300); do
        got=$(sq "$1")
        [ "$got" = "$2" ] && return 0
        sleep 0.1
    done
    fail "server: '$1' gives '$got', expected '$2'"
}
first_x='SELECT "X" FROM "R4711" ORDER BY "Nr" LIMIT 1'

# ---- two stations ----

for s in a b; do
    mkdir "$work/$s"
    cp "$program" "$work/$s/torvelin"
    cp "$(dirname "$program")"/libtorvelin-*.so "$work/$s/"
    cat >"$work/$s/Torvelin.ini" <<EOF
[Auftragsspeicher]
Art=PostgreSQL
Host=$pg_host
Port=$pg_port
Datenbank=$pg_database
Benutzer=$pg_user
EOF
done

# shellcheck source=steps.sh
source "$(dirname "$0")/steps.sh"

# Both stations show windows of the same captions: only those of the station at work count.
# shellcheck disable=SC2034 # read by steps.sh
own_windows_only=yes
start_station() { # $1: a or b; sets app_pid
    (cd / && exec "$work/$1/torvelin") >"$work/$1/app.log" 2>&1 &
    app_pid=$!
}
# The windows overlap: the one worked in is raised, and what the probe reads is its own.
at() { # $1: station's process, $2: its main window
    app_pid="$1"
    front "$2"
}
# The first row's X as the Koordinaten page shows it.
x_shows() { # $1: main window, $2: text
    local where
    where=$(locate field "$1" "Biegung X")
    [ "$where" != none ] || fail "no field beside \"Biegung X\""
    # shellcheck disable=SC2086
    [ "$(locate shows "$1" $where "$2")" != none ] || fail "Biegung X does not show $2"
}
# Opens the job window and checks it lists the server's jobs.
job_window() { # $1: main window
    click_text "$1" "Datei"
    jobs=$(window "Auftrag")
    front "$jobs"
    [ "$(locate lighttext "$jobs" "Server")" != none ] ||
        fail "the job window does not say that the jobs are on the server"
}

begin "station A: points and berechnen"
start_station a
a_pid=$app_pid
main_a=$(window "Torvelin - Engine" 527)
at "$a_pid" "$main_a"
xdotool key alt+r
shows "$main_a" "Biegeradius mm.:" "alt+r did not show Rohrdaten"
fill "$main_a" "Biegeradius mm.:" "50"
fill "$main_a" "Rohrdurchm. mm.:" "20"
fill "$main_a" "Materialstreckung in %" "0"
xdotool key alt+k
shows "$main_a" "Biegung X" "alt+k did not show Koordinaten"
type_points "$main_a" "1 100 0 0" "2 0 200 0" "3 0 0 300"
xdotool key alt+b
for _ in $(seq 1 300); do
    [ "$(sqlite3 "$work/a/Torvelin.mdb" "SELECT count(bw) FROM Koordinaten" 2>/dev/null)" = 3 ] && break
    sleep 0.1
done
[ "$(sqlite3 "$work/a/Torvelin.mdb" "SELECT count(bw) FROM Koordinaten")" = 3 ] ||
    fail "berechnen did not compute the three rows"

begin "station A: job saved on the server"
job_window "$main_a"
xdotool type --delay 30 "R4711"
shows "$jobs" "R4711" "the job's name"
click_text "$jobs" "speichern"
gone "Auftrag"
pg_wait 'SELECT count(*) FROM "R4711"' 3
pg_wait 'SELECT count(*) FROM "Rohrdaten" WHERE "Auftrag" = '"'R4711'" 1
[ "$(sqlite3 "$work/a/Torvelin.mdb" "SELECT count(*) FROM sqlite_master WHERE name = 'R4711'")" = 0 ] ||
    fail "the job went into station A's own file"

begin "station B: the job listed and opened"
start_station b
b_pid=$app_pid
main_b=$(window "Torvelin - Engine" 527)
at "$b_pid" "$main_b"
job_window "$main_b"
click_text "$jobs" "R4711" # the list's entry puts its name into the name field
click_text "$jobs" "öffnen"
gone "Auftrag"
[ "$(locate text "$main_b" "R4711")" != none ] || fail "station B does not show the job R4711"
xdotool key alt+k
shows "$main_b" "Biegung X" "alt+k did not show Koordinaten"
x_shows "$main_b" 100

begin "station A changes the first row"
at "$a_pid" "$main_a"
x_shows "$main_a" 100
fill "$main_a" "Biegung X" "111"
xdotool key Tab # leaving the field stores the row
pg_wait "$first_x" 111

begin "station B changes the same row"
at "$b_pid" "$main_b"
fill "$main_b" "Biegung X" "222"
xdotool key Tab
[ "$(locate text "$main_b" "Arbeitsplatz" bold)" != none ] ||
    fail "station B is not told that another station changed the row (server: X = $(sq "$first_x"))"
[ "$(locate text "$main_b" "nicht gespeichert: X = 222" bold)" != none ] ||
    fail "station B is not told which change was not stored"
# B reads the row again: it sees the first station's value, and the server kept it.
x_shows "$main_b" 111
[ "$(sq "$first_x")" = 111 ] || fail "the server holds X = $(sq "$first_x"), not station A's 111"
at "$a_pid" "$main_a"
[ "$("$probe" text "$main_a" "Arbeitsplatz" bold || true)" = none ] ||
    fail "station A, whose change was stored, is told of a conflict"

# Another station (here a plain SQL client) changes a row behind B's back; B's berechnen reads
# it again, computes over it and stores the result, and says so.
begin "station B: berechnen after a row changed elsewhere"
lengths='SELECT string_agg("blxyz"::text, '"','"' ORDER BY "Nr") FROM "R4711"'
before=$(sq "$lengths")
[ -n "$before" ] || fail "no lengths on the server"
sq 'UPDATE "R4711" SET "Y" = 250 WHERE "Nr" = 2' >/dev/null
at "$b_pid" "$main_b"
xdotool key alt+b
[ "$(locate text "$main_b" "berechnet und gespeichert" bold)" != none ] ||
    fail "station B does not say that rows changed elsewhere were taken up"
[ "$("$probe" text "$main_b" "Datenbankfehler" bold || true)" = none ] ||
    fail "station B calls the other station's change a database error"
for _ in $(seq 1 300); do
    [ "$(sq "$lengths")" != "$before" ] && break
    sleep 0.1
done
[ "$(sq "$lengths")" != "$before" ] || fail "the server's lengths stayed $before"
mkdir -p "$pictures" && "$probe" shot "$main_b" "$pictures/gemeinsam-uebernommen.png"

# B types a Y into a row that changed elsewhere meanwhile and presses berechnen at once: the
# line keeps saying which value was not stored.
begin "station B: a typed value lost to another station stays told"
sq 'UPDATE "R4711" SET "Y" = 7 WHERE "Nr" = 1' >/dev/null
fill "$main_b" "Biegung Y" "99"
xdotool key alt+b
[ "$(locate text "$main_b" "nicht gespeichert: Y = 99" bold)" != none ] ||
    fail "station B's lost Y is not told after berechnen"
[ "$(sq 'SELECT "Y" FROM "R4711" WHERE "Nr" = 1')" = 7 ] ||
    fail "the server holds Y = $(sq 'SELECT "Y" FROM "R4711" WHERE "Nr" = 1'), not the other's 7"
"$probe" shot "$main_b" "$pictures/gemeinsam-konflikt.png"

# Strg+Z of B's berechnen after another station changed a value of that step: the server keeps
# the other's value, and B is told so.
begin "station B: Strg+Z after a row changed elsewhere"
sq 'UPDATE "R4711" SET "blxyz" = 999 WHERE "Nr" = 1' >/dev/null
at "$b_pid" "$main_b"
xdotool key ctrl+z
[ "$(locate text "$main_b" "Arbeitsplatz" bold)" != none ] ||
    fail "station B is not told that Strg+Z met another station's change"
[ "$("$probe" text "$main_b" "Y = 99" bold || true)" = none ] ||
    fail "the line still tells the earlier conflict instead of the undo's"
[ "$(sq 'SELECT "blxyz" FROM "R4711" WHERE "Nr" = 1')" = 999 ] ||
    fail "Strg+Z wrote over the other's value: blxyz = $(sq 'SELECT "blxyz" FROM "R4711" WHERE "Nr" = 1')"
"$probe" shot "$main_b" "$pictures/gemeinsam-rueckgaengig.png"

begin "ENDE on both"
for pid_main in "$a_pid $main_a" "$b_pid $main_b"; do
    read -r pid main <<<"$pid_main"
    at "$pid" "$main"
    click_text "$main" "ENDE"
    end=$((SECONDS + 60))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "the program is still running"; fi
    wait "$pid" || fail "the program ended with an error"
done
a_pid=""
b_pid=""
[ "$(sq 'SELECT count(*) FROM "R4711"')|$(sq "$first_x")" = "3|111" ] ||
    fail "after the end the server holds: $(sq 'SELECT "Nr", "X" FROM "R4711"')"
echo "1 passed, 0 failed"
