#!/usr/bin/env bash
# Two real programs on one database file under Xvfb: the second is refused with a message and
# ends without touching the first one's rows; after the first is killed (SIGKILL) its lock
# file stays, yet the next start opens the main window. A file the sqlite3 tool holds locked:
# Enter ("Erneut versuchen") keeps the message up while the lock holds, and once the tool lets
# go the message closes by itself and the main window opens. Then a file that is not a database:
# the program asks before any window, "Beenden" ends it, and the file keeps every byte.
set -euo pipefail
program="$1"
# shellcheck source=run_program.sh
source "$(dirname "$0")/run_program.sh"

main_windows() { xdotool search --onlyvisible --name '^Torvelin - Engine$' 2>/dev/null | wc -l; }
has_main_window() { [ "$(main_windows)" -ge 1 ]; }
sql() { sqlite3 "$work/Torvelin.mdb" "$1"; }
# Starts one more program from the same folder; sets other_pid.
start_other() {
  (cd / && exec "$work/torvelin") >>"$work/other.log" 2>&1 3>&- &
  other_pid=$!
}
# Waits for the message box of the program started last (its caption is the program's name).
message_shown() { message=$(window_named 'Torvelin'); [ -n "$message" ]; }
# Presses Enter in the message box and waits for that program's end; sets other_rc.
answer_with_enter() {
  focus_window "$message"
  xdotool key Return
  other_rc=0
  wait "$other_pid" || other_rc=$?
}

start_program "$program"
await "the first program's main window" has_main_window
# Work of the first program's user, in its working table.
sql "INSERT INTO Koordinaten (Nr, X) VALUES (1, 100), (2, 50)"

start_other
await "the second program's message" message_shown
[ "$(main_windows)" = "1" ] || fail "the second program opened a main window"
answer_with_enter
[ "$other_rc" = "1" ] || fail "the second program ended with $other_rc"
[ "$(sql 'SELECT count(*) FROM Koordinaten')" = "2" ] || fail "the first program's rows are gone"
echo "a second program on the same file is refused; the first one's rows stay"

# The first program is killed: its lock file stays and must not keep the next start off.
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
[ -f "$work/Torvelin.mdb.lock" ] || fail "the killed program's lock file is gone"
await "no main window" test "$(main_windows)" = "0"
start_other
app_pid=$other_pid # the program now running
await "the main window after a killed program" has_main_window
[ -z "$(window_named 'Torvelin')" ] || fail "a message came after a killed program"
[ "$(head -n 1 "$work/Torvelin.mdb.lock")" = "$other_pid" ] || fail "the lock is not the new one's"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "a lock left by a killed program does not block the next start"

# The sqlite3 tool holds a write transaction on the file, fed through a pipe it reads from.
mkfifo "$work/tool.in"
sqlite3 "$work/Torvelin.mdb" <"$work/tool.in" >"$work/tool.out" 2>&1 &
tool_pid=$!
exec 3>"$work/tool.in"
echo "BEGIN IMMEDIATE; SELECT 'gesperrt';" >&3
await "the tool's lock" grep -q gesperrt "$work/tool.out"
start_other
app_pid=$other_pid
await "the message about the locked file" message_shown
[ "$(main_windows)" = "0" ] || fail "a main window over a locked file"
focus_window "$message"
xdotool key Return # "Erneut versuchen" while the lock still holds
# The retry is answered at once; the message must still be up after it and after two more
# looks in the background (one each half second), with no main window.
await "the retry's answer" kill -0 "$app_pid"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
  [ -n "$(window_named 'Torvelin')" ] || fail "the message closed while the file was locked"
  sleep 0.1
done
[ "$(main_windows)" = "0" ] || fail "a main window while the file was locked"
printf 'ROLLBACK;\n.quit\n' >&3
exec 3>&-
wait "$tool_pid" || true
await "the main window once the lock went" has_main_window
[ -z "$(window_named 'Torvelin')" ] || fail "the message stayed after the lock went"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "a locked file: the program waits, and goes on by itself once the lock goes"

# A file that is not a database: one question before any window; Enter is "Beenden".
rm -f "$work/Torvelin.mdb" "$work/Torvelin.mdb.lock"
head -c 20000 /dev/urandom >"$work/Torvelin.mdb"
cp "$work/Torvelin.mdb" "$work/before.bin"
start_other
await "the question about the file" message_shown
[ "$(main_windows)" = "0" ] || fail "a main window over a file that is not a database"
answer_with_enter
[ "$other_rc" = "1" ] || fail "the program ended with $other_rc after Beenden"
cmp -s "$work/Torvelin.mdb" "$work/before.bin" || fail "the file was changed"
[ ! -e "$work/Torvelin-neu.mdb" ] || fail "a new file was made though the user chose to end"
echo "a file that is not a database is kept and the program ends when asked to"
