#!/usr/bin/env bash
# Installs the built package as a workshop machine would, runs the installed program as an
# ordinary user (the command line, and the window started from the menu entry's Exec line under
# Xvfb), then purges the package and checks that nothing of it is left in /usr.
# Usage: check_package.sh [build folder]; needs root or sudo for apt-get and the test user.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=${1:-build}
deb=$(ls "$folder"/torvelin_*_amd64.deb)
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check_package: FAIL: $*"
  [ -f "$work/app.log" ] && cat "$work/app.log"
  exit 1
}

# The ordinary user: CI runs as root, so a user of its own is made (and kept for the next
# run); otherwise the caller with a fresh home folder.
if [ "$(id -u)" -eq 0 ]; then
  user=torvelin-probe
  id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/sh "$user"
  home=$(getent passwd "$user" | cut -d: -f6)
  # Each run begins as a first start.
  rm -rf "$home/.local/share/Torvelin" "$home/.config/Torvelin"
  as_user() { runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    ${DISPLAY:+DISPLAY=$DISPLAY} "$@"; }
else
  user=$(id -un)
  home="$work/home"
  mkdir -p "$home"
  as_user() { env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    ${DISPLAY:+DISPLAY=$DISPLAY} "$@"; }
fi
data="$home/.local/share/Torvelin/Torvelin.mdb"

echo "check_package: installing $deb"
(cd "$(dirname "$deb")" && "${sudo_cmd[@]}" apt-get install -y -qq "./$(basename "$deb")" \
  >"$work/apt.log" 2>&1) || { cat "$work/apt.log"; fail "apt-get install"; }
[ "$(command -v torvelin)" = /usr/bin/torvelin ] || fail "torvelin is not /usr/bin/torvelin"
mapfile -t installed < <(dpkg-query -L torvelin)

echo "check_package: the window from the menu entry, as $user"
entry=/usr/share/applications/de.torvelin.Torvelin.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
# Field codes such as %f stand for files the menu would hand over; none here.
read -r -a command <<<"${exec_line//%[fFuUik]/}"
# shellcheck source=../tests/smoke/start_xvfb.sh
source "$root/tests/smoke/start_xvfb.sh"
start_xvfb "$work/xvfb.log" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$display"
(cd "$home" && as_user "${command[@]}") >"$work/app.log" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name '^Torvelin' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || fail "no window came up"
[ -f "$data" ] || fail "no database in the user's folder ($data)"
[ -n "${PACKAGE_SHOT:-}" ] && import -window root "$PACKAGE_SHOT" 2>/dev/null || true
# The program itself, not the shell or runuser that started it.
program_pid=$(xdotool getwindowpid "$window")
kill "$program_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
unset DISPLAY

echo "check_package: the command line, as $user"
version=$(as_user torvelin --version)
[ "$version" = "Torvelin $(dpkg-query -W -f='${Version}' torvelin)" ] ||
  fail "torvelin --version said: $version"
# The worked example: three 100 mm steps at right angles, radius 50.
printf 'X;Y;Z\n100;0;0\n0;100;0\n0;0;100\n' >"$work/beispiel.csv"
chmod 644 "$work/beispiel.csv"
table=$(as_user torvelin berechnen "$work/beispiel.csv" --radius 50 --durchmesser 20)
marks=$(printf '%s\n' "$table" | tr -d '\r' | sed 1d | cut -d';' -f2 | paste -sd' ')
[ "$marks" = "50 128,5 257" ] || fail "berechnen gave the marks $marks"
# The same tube as a STEP model, read through the installed STEP module.
table=$(as_user torvelin berechnen "$root/tests/exchange/data/step_corpus/three.step")
marks=$(printf '%s\n' "$table" | tr -d '\r' | sed 1d | cut -d';' -f2 | paste -sd' ')
[ "$marks" = "50 128,5 257" ] || fail "berechnen of the STEP model gave the marks $marks"
as_user torvelin auftrag speichern 4711 --aus "$work/beispiel.csv" --radius 50 \
  --durchmesser 20 >/dev/null || fail "auftrag speichern"
pdf="$home/4711.pdf"
as_user torvelin arbeitsblatt 4711 -o "$pdf" || fail "arbeitsblatt"
pdftotext "$pdf" - | grep -q "4711 \*\*\* Biegeradius:50" || fail "the worksheet lacks its header"
rm -f "$pdf"

echo "check_package: purging"
"${sudo_cmd[@]}" apt-get purge -y -qq torvelin >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get purge"; }
for f in "${installed[@]}"; do
  [ -d "$f" ] && continue
  [ -e "$f" ] && fail "$f is left after the purge"
done
left=$(find /usr -iname '*torvelin*' 2>/dev/null || true)
[ -z "$left" ] || fail "left in /usr: $left"
echo "check_package: installed, used and purged cleanly"
