# The steps the end-to-end runs share: the virtual screen and the program started in it, windows
# found by title and brought to the front, keys and clicks, fields found by their labels.
# Sourced after the caller has set program, probe, work, fail and begin.
# shellcheck source=../smoke/start_xvfb.sh
source "$(dirname "$0")/../smoke/start_xvfb.sh"
start_xvfb "$work/xvfb.log" || {
    echo "Xvfb did not start"
    cat "$work/xvfb.log"
    exit 1
}
export DISPLAY=":$display"
unset QT_QPA_PLATFORM
# A German keyboard has the umlauts on keys of their own; typed through a borrowed key they are
# lost now and then on a busy machine.
setxkbmap de || fail "no German keyboard layout"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# ---- helpers ----

alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program has ended"; }

# Nothing here waits a fixed time: each step waits for the window, the focus, the text, the
# file or the row it needs, up to a deadline generous enough for the sanitizer build beside a
# compiler; a run on a normal build never comes near it. The deadline's failure names the step.

# Runs the command until it succeeds, for at most 60 s; fails the step when it never does or the
# program has ended. Usage: await "<what is awaited>" command args...
await() {
    local what="$1" end=$((SECONDS + 60))
    shift
    while ! "$@"; do
        alive
        [ "$SECONDS" -lt "$end" ] || fail "waited in vain for $what"
        sleep 0.1
    done
}

# The visible windows with this exact caption. With own_windows_only set, only those of the
# program at work ($app_pid): two programs under one screen show the same captions.
captioned() { # $1: caption
    if [ -n "${own_windows_only:-}" ]; then
        xdotool search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2>/dev/null || true
    else
        xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
    fi
}

# The visible window with this exact caption (and, if given, this width); waits up to 40 s.
window() { # $1: caption, $2: width (optional)
    local id geometry
    for _ in $(seq 1 400); do
        alive
        for id in $(captioned "$1"); do
            if [ -z "${2:-}" ]; then
                echo "$id"
                return 0
            fi
            geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null || true)
            if grep -q "Geometry: $2x" <<<"$geometry"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    fail "no window \"$1\""
}

# Waits until no visible window bears the caption any more.
gone() { # $1: caption, $2: width (optional)
    local id
    for _ in $(seq 1 400); do
        local left=""
        for id in $(captioned "$1"); do
            if [ -z "${2:-}" ] || xdotool getwindowgeometry "$id" | grep -q "Geometry: $2x"; then
                left=yes
            fi
        done
        [ -z "$left" ] && return 0
        sleep 0.1
    done
    fail "window \"$1\" is still shown"
}

# There is no window manager: raise and focus by hand before keys or clicks, and go on only
# once the X server says the window has the keyboard (a window just mapped may refuse it).
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]; }
take_focus() { has_focus "$1" || { timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null && has_focus "$1"; }; }
front() {
    xdotool windowraise "$1" 2>/dev/null || true
    await "the keyboard in window $1" take_focus "$1"
}

# A menu opened from the keyboard is a window of its own: keys meant for its entries wait until
# it is shown. It bears no caption a search by name would find, so it counts as one more of the
# program's visible windows.
shown_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
more_shown_than() { [ "$(shown_windows)" -gt "$1" ]; }
menu() { # $1: the key that opens it
    local before
    before=$(shown_windows)
    xdotool key "$1"
    await "the menu of $1" more_shown_than "$before"
}

# Where the probe finds something on the window; asks again for up to 30 s, as a window may
# still be drawing or still working on the last key.
locate() { # the probe's arguments
    local where end=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$end" ]; do
        where=$("$probe" "$@" 2>/dev/null || true)
        if [ -n "$where" ] && [ "$where" != none ]; then
            echo "$where"
            return 0
        fi
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.2
    done
    echo none
}

# Waits until the window shows the text (a tab's label after its access key, say).
shows() { # $1: window, $2: text, $3: what it means, for the failure
    [ "$(locate text "$1" "$2")" != none ] || fail "$3: no \"$2\" on the window"
}

# Keys sent after a click reach the program after it, in order: the click needs no wait of its
# own, what it causes is awaited by the caller.
click_at() { # $1: window, $2 $3: position in the window
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Types into the entry field at a place, replacing what it held, and waits until the field
# shows the text: the keys went where they were meant to, and the program has taken them.
type_into() { # $1: window, $2 $3: position of the field, $4: text, $5: the field's name
    click_at "$1" "$2" "$3"
    xdotool key ctrl+a
    xdotool type --delay 30 -- "$4"
    [ "$(locate shows "$1" "$2" "$3" "$4")" != none ] || fail "the field $5 does not show \"$4\""
}

# Clicks a text shown on the window (a button, a menu item, a list entry).
click_text() { # $1: window, $2: text, then bold / point size / n as the probe takes them
    local id="$1"
    shift
    front "$id"
    local where
    where=$(locate text "$id" "$@")
    [ "$where" != none ] || fail "no \"$1\" on the window"
    # shellcheck disable=SC2086
    click_at "$id" $where
}

# Types into the entry field beside a label, replacing what it held.
fill() { # $1: window, $2: label, $3: text, $4: which field right of the label (default 1)
    local where
    where=$(locate field "$1" "$2" "${4:-1}")
    [ "$where" != none ] || fail "no field beside \"$2\""
    # shellcheck disable=SC2086
    type_into "$1" $where "$3" "beside \"$2\""
}

# The guide's picture of a window (in $docs_pictures) must show the controls the window shows: each caption given
# is looked for on the window and on the guide's copy of its picture. A window that gained a
# control its picture lacks fails the run; TORVELIN_E2E_DOCS=1 renews the pictures instead.
guide_matches() { # $1: window, $2: picture name, $3...: captions of its controls
    local window="$1" name="$2" caption guide="$docs_pictures/$2.png"
    shift 2
    [ "${TORVELIN_E2E_DOCS:-}" = 1 ] || [ -f "$guide" ] || fail "the guide has no picture $name"
    for caption in "$@"; do
        [ "$("$probe" text "$window" "$caption")" != none ] ||
            fail "$name: the window shows no \"$caption\""
        [ "${TORVELIN_E2E_DOCS:-}" = 1 ] && continue
        [ "$("$probe" text "$guide" "$caption")" != none ] ||
            fail "docs/bilder/$name.png lacks \"$caption\", which the window shows: renew the" \
                "guide's pictures (TORVELIN_E2E_DOCS=1)"
    done
}

# Types points on the shown "&Koordinaten" page, one row each with "&neu": its number, then
# X, Y and Z. Each row is given as "Nr X Y Z".
type_points() { # $1: main window, then the rows
    local main="$1" nr_field nr x y z row
    shift
    nr_field=$(locate field "$main" "Biegung-Nr.")
    [ "$nr_field" != none ] || fail "no field beside \"Biegung-Nr.\""
    for row in "$@"; do
        read -r nr x y z <<<"$row"
        xdotool key alt+n # a new row puts the cursor into the empty number field
        xdotool type --delay 30 "$nr"
        # shellcheck disable=SC2086
        [ "$(locate shows "$main" $nr_field "$nr")" != none ] || fail "neu: the number field does not show $nr"
        fill "$main" "Biegung X" "$x"
        fill "$main" "Biegung Y" "$y"
        fill "$main" "Biegung Z" "$z"
    done
}

# Waits until a query on the database file gives the expected text.
db_wait() { # $1: query, $2: expected
    local got=""
    for _ in $(seq 1 300); do
        got=$(sqlite3 "$work/Torvelin.mdb" "$1" 2>/dev/null || true)
        [ "$got" = "$2" ] && return 0
        sleep 0.1
    done
    fail "database: '$1' gives '$got', expected '$2'"
}

# The query's answer from the database file.
q() { sqlite3 "$work/Torvelin.mdb" "$1"; }

# Waits until the window shows the text in bold (a verdict line, say).
says() { # $1: window, $2: text, $3: what it means, for the failure
    [ "$(locate text "$1" "$2" bold)" != none ] || fail "$3: no \"$2\" in bold on the window"
}

# Answers a file dialog with a whole path typed into its name field.
answer_file_dialog() { # $1: caption, $2: path
    local dialog
    dialog=$(window "$1")
    front "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    gone "$1"
}

# Starts the program in its folder and gives its main window as main.
start_program() {
    (cd / && exec "$work/torvelin") >"$work/app.log" 2>&1 &
    app_pid=$!
    main=$(window "Torvelin - Engine" 527)
    front "$main"
}

# "Als PDF speichern …" of a print preview into $work/arbeitsblatt.pdf, named as pdf.
save_sheet_as_pdf() { # $1: the preview
    pdf="$work/arbeitsblatt.pdf"
    click_text "$1" "Als PDF speichern …"
    answer_file_dialog "Arbeitsblatt als PDF speichern" "$pdf"
    await "the PDF $pdf" test -s "$pdf"
}

# One value of a picture probe's line ("hash=… white=… contact=…").
value() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }
# What the 3D view's picture ($view, through $picture_probe) shows: "box=... white=N other=N
# hash=H" (white: tube, other: the axes and the machine outline), once the same twice in a row,
# so a frame in the middle of a build is not taken for the end, and other than the hash given.
picture() {
    local last="" now=""
    for _ in $(seq 1 160); do
        now=$("$picture_probe" "$view" 2>/dev/null || true)
        if [ -n "$now" ] && [ "$now" = "$last" ] && [ "$(value hash "$now")" != "${1:-}" ]; then
            echo "$now"
            return
        fi
        last=$now
        sleep 0.25
    done
    echo "$now"
}

# The window's picture in $pictures, kept as an artefact of the run and named in made: taken
# once two in a row are the same, so a window still drawing after being raised is not caught
# half done. With a size, that much of the screen from the window's corner (a menu open over
# the window's edge).
shot() { # $1: window, $2: name, $3 $4: width and height (optional)
    [ -n "${3:-}" ] || front "$1"
    local file="$pictures/$2.png" end=$((SECONDS + 30))
    "$probe" shot "$1" "$file" ${3:+"$3" "$4"} 2>/dev/null || fail "no picture of $2"
    while [ "$SECONDS" -lt "$end" ]; do
        "$probe" shot "$1" "$work/last.png" ${3:+"$3" "$4"} 2>/dev/null || fail "no picture of $2"
        if cmp -s "$file" "$work/last.png"; then
            made+=("$2")
            return 0
        fi
        mv "$work/last.png" "$file"
        alive
    done
    fail "the picture of $2 never stood still"
}

# "Rohrdaten" of a tube without stretch: its bend radius and diameter typed in.
tube_data() { # $1: bend radius, $2: diameter
    xdotool key alt+r
    shows "$main" "Biegeradius mm.:" "alt+r did not show Rohrdaten"
    fill "$main" "Biegeradius mm.:" "$1"
    fill "$main" "Rohrdurchm. mm.:" "$2"
    fill "$main" "Materialstreckung in %" "0"
}

# "3-D Ansicht" from the main window; gives its window as view.
open_view() {
    click_text "$main" "3-D Ansicht"
    view=$(window "Torvelin - Engine" 790)
    front "$view"
}

# The stored machine of this name chosen with "OK" in the 3D view's machine window.
choose_machine() { # $1: the machine's name
    front "$view"
    menu alt+m
    xdotool key Down Return # "bearbeiten/auswählen"
    machine=$(window "Maschine")
    shows "$machine" "$1" "the machine list"
    click_text "$machine" "OK"
    gone "Maschine"
}

# The 3D view's model saved through "Datei", "Speichern unter", into the file.
save_model() { # $1: path
    menu alt+d
    xdotool key s
    answer_file_dialog "Speichern unter" "$1"
    await "the model file $1" test -s "$1"
}

# "ENDE": the program ends of itself, without an error.
end_program() {
    begin "ENDE"
    click_text "$main" "ENDE"
    local end=$((SECONDS + 60))
    while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then fail "the program is still running"; fi
    wait "$app_pid" || fail "the program ended with an error"
    app_pid=""
}
