# The frame of an end-to-end run of one program: its folder, its clean end, its failure with the
# program's log, its steps' names, the program copied into the folder; then the shared steps.
# Sourced after the caller has set program and probe.
work=$(mktemp -d)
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
fail() {
    {
        echo "FAIL in step \"$step\": $*"
        [ -f "$work/app.log" ] && grep -v XDG_RUNTIME_DIR "$work/app.log" || true
    } >&2
    exit 1
}
begin() {
    step="$1"
    echo "== $step"
}
cp "$program" "$work/torvelin"
cp "$(dirname "$program")"/libtorvelin-*.so "$work/" # its modules, found beside it

# shellcheck source=steps.sh
source "$(dirname "$0")/steps.sh"
