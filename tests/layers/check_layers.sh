#!/usr/bin/env bash
# Fails with a list of offending include lines when a layer rule is broken.
# Arguments: source root, file of "target;folder;sources" lines, Qt Widgets include folder,
# file of "target;linked libraries" lines of the windows' libraries.
set -uo pipefail
root="$1"
cores="$2"
widgets_dir="$3"
uis="$4"
cd "$root" || exit 2
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# Our own includes in the files of a folder, as "file:line:text".
own_includes() { grep -rnE '^\s*#\s*include\s*"[a-z]+/' --include='*.h' --include='*.cpp' "$@" 2>/dev/null; }

# 1. Layers: each folder may include only the folders listed for it (and itself).
declare -A allowed=(
  [platform]="platform"
  [bend]="platform bend"
  [engine]="platform engine"
  [simulation]="platform bend engine simulation"
  [exchange]="platform bend exchange"
  [workshop]="platform bend engine simulation exchange workshop"
  [app]="platform bend engine simulation exchange workshop app"
)
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r hit; do
    [[ "$hit" =~ \#[[:space:]]*include[[:space:]]*\"([a-z]+)/ ]] || continue
    target="${BASH_REMATCH[1]}"
    case " ${allowed[$layer]} " in
      *" $target "*) ;;
      *) fail "$layer/ may not include $target/: $hit" ;;
    esac
  done < <(own_includes "$layer")
done

# 3. How a thing looks is the windows' choice: a core names no item-view role, colour, pen or
# font. Only the cores whose job is drawing may, each named here with its reason.
look='Qt::[A-Za-z]+Role\b|\bQ(Color|Brush|Palette|Pen|Rgb|Font|FontMetrics|FontMetricsF|FontInfo)\b'
look+='|\bqRgba?\b|\bQColorConstants\b|\bQt::GlobalColor\b'
look+='|\bQt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta'
look+='|darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1|transparent)\b'
declare -A draws=(
  [platform/Raster.h]="one-pixel lines in a picture: the pixel value is its colour"
  [platform/Raster.cpp]="one-pixel lines in a picture: the pixel value is its colour"
  [engine/Engine.h]="the engine state holds the pens of its picture"
  [engine/Engine.cpp]="a reset gives the picture its black background back"
  [engine/Renderer.cpp]="draws the frame into the picture with the state's pens"
  [platform/report/Layout.cpp]="lays a page out by the widths of its texts in their font"
  [platform/report/Painter.cpp]="paints the laid-out page: its texts' font and its lines' pen"
  [workshop/TubePicture.h]="the printed tube picture's inks, which its tests read back"
  [workshop/TubePicture.cpp]="draws the printed tube picture: its lines, marks and their font"
)
looks_checked() {
  local target="$1" f="$2" rel="${2#"$root"/}"
  [ -n "${draws[$rel]:-}" ] && return 0
  while IFS= read -r hit; do
    fail "$target ($rel) decides how something looks: $hit"
  done < <(sed 's://.*$::' "$f" | grep -nE "$look")
}

# 2. Core libraries: no Qt Widgets header and none of our widget helpers.
if [ -z "$widgets_dir" ] || [ ! -d "$widgets_dir" ]; then
  echo "FAIL: Qt Widgets include folder not found ('$widgets_dir')"
  exit 1
fi
declare -A widget_header=()
for h in "$widgets_dir"/*; do widget_header[$(basename "$h")]=1; done
checked=0
while IFS=';' read -r target folder sources; do
  [ -n "$target" ] || continue
  for src in ${sources//;/ }; do
    case "$src" in /*) file="$src" ;; *) file="$folder/$src" ;; esac
    files=("$file")
    header="${file%.*}.h"
    [ -f "$header" ] && [ "$header" != "$file" ] && files+=("$header")
    for f in "${files[@]}"; do
      [ -f "$f" ] || continue
      checked=$((checked + 1))
      while IFS= read -r line; do
        [[ "$line" =~ include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
        name="${BASH_REMATCH[1]}"
        base="${name#QtWidgets/}"
        if [[ "$name" == QtWidgets/* ]] || [ -n "${widget_header[$base]:-}" ]; then
          fail "$target ($f) includes the Qt Widgets header <$name>"
        fi
        if [[ "$name" == platform/widgets/* ]]; then
          fail "$target ($f) includes the widget helper \"$name\""
        fi
      done < <(grep -E '^\s*#\s*include' "$f")
      # The tube model and the view state are data in engine/Engine.h, built without a
      # picture: a core reads its geometry there, never through the renderer's frames.
      rel="${f#"$root"/}"
      if [ "$rel" != engine/Renderer.cpp ] && [ "$rel" != engine/Renderer.h ] &&
        grep -qE '^\s*#\s*include\s*"engine/Renderer\.h"' "$f"; then
        fail "$target ($f) includes the renderer: geometry comes from the model, not a frame"
      fi
      looks_checked "$target" "$f"
    done
  done
done <"$cores"
[ "$checked" -gt 0 ] || fail "no core source was checked"
for rel in "${!draws[@]}"; do
  [ -f "$rel" ] || fail "the drawing core $rel named in this script no longer exists"
done

# 4. One subsystem's windows never link another subsystem's windows.
uis_checked=0
while IFS=';' read -r target links; do
  [ -n "$target" ] || continue
  uis_checked=$((uis_checked + 1))
  for lib in ${links//;/ }; do
    [[ "$lib" == *_ui && "$lib" != "$target" ]] && fail "$target links another subsystem's windows: $lib"
  done
done <"$uis"
[ "$uis_checked" -gt 0 ] || fail "no windows' library was checked"

# 5. Which database a store is, is the store's business: outside platform/store/ no product file
# names a backend (its classes, Qt's driver names, the native client libraries' headers), and
# the store itself needs no Qt Gui, so that a program without windows can link it alone.
store_dir=platform/store
backend='\b(FileBackend|ServerBackend|FileJobStore|ServerJobStore)\b|QSQLITE|QPSQL'
backend+='|#\s*include\s*[<"](libpq[^>"]*|postgres[^>"]*|pg_config[^>"]*|sqlite3\.h)[>"]'
[ -d "$store_dir" ] || fail "the store folder $store_dir no longer exists"
while IFS= read -r f; do
  case "$f" in "$store_dir"/*) continue ;; esac
  while IFS= read -r hit; do
    fail "$f names a backend outside $store_dir/: $hit"
  done < <(sed 's://.*$::' "$f" | grep -nE "$backend")
done < <(find platform bend engine simulation exchange workshop app -name '*.h' -o -name '*.cpp' \
  2>/dev/null | sort)
gui_dir="$(dirname "$widgets_dir")/QtGui"
declare -A gui_header=()
if [ -d "$gui_dir" ]; then
  for h in "$gui_dir"/*; do gui_header[$(basename "$h")]=1; done
else
  fail "Qt Gui include folder not found ('$gui_dir')"
fi
while IFS= read -r f; do
  while IFS= read -r line; do
    [[ "$line" =~ include[[:space:]]*\<([^\>]+)\> ]] || continue
    name="${BASH_REMATCH[1]}"
    if [[ "$name" == QtGui/* ]] || [ -n "${gui_header[${name#QtGui/}]:-}" ]; then
      fail "$f in the store includes the Qt Gui header <$name>"
    fi
  done < <(grep -E '^\s*#\s*include' "$f")
done < <(find "$store_dir" -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)

if [ "$failures" -ne 0 ]; then
  echo "$failures layer rule(s) broken"
  exit 1
fi
echo "layer rules hold ($checked core files checked)"
