#!/usr/bin/env bash
# Renders the installer's two windows with the Windows program under Wine on Xvfb into
# docs/screenshots/windows-*.png, beside the Linux pictures: the renderer ui_window_shots.exe of
# the mingw build (the static Qt for Windows of scripts/build-qt-windows.sh, its Windows platform
# plugin, software rendering), in English. Needs that Qt, wine and xvfb (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

qt_windows=${ZAZA_QT_WINDOWS:-$HOME/.cache/zaza/qt-5.15.8-mingw-i686}
if [ ! -f "$qt_windows/.zaza-complete" ]; then
  echo "No Qt for Windows in $qt_windows: run scripts/build-qt-windows.sh first" >&2
  exit 1
fi
cmake --preset mingw >/dev/null
cmake --build build/mingw --target ui_window_shots stage

out=$root/docs/screenshots
raw=$(mktemp -d)
trap 'rm -rf "$raw"' EXIT
mkdir -p "$out"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A Wine prefix of its own: it is started on the X display, the tests' prefix never is.
export WINEPREFIX=$root/build/mingw/wineprefix-shots WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export HOME=$root/build/mingw/wine-home-shots
mkdir -p "$HOME"
export QT_QPA_PLATFORM=windows QT_QUICK_BACKEND=software LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8
program=$(windows_path "$root/build/mingw/tools-bin/ui_window_shots.exe")
stage=$(windows_path "$root/build/mingw/stage")
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  wineboot -i >/dev/null 2>&1
  wine "$1" "$2" "$3" -en_US
  status=$?
  wineserver -w
  exit $status' shots "$program" "$stage" "$(windows_path "$raw")"

# The same soft shadow as the Linux pictures.
for shot in "$raw"/quick-install-en_US.png "$raw"/custom-install-en_US.png; do
  convert "$shot" \( +clone -background '#000000' -shadow 55x14+0+8 \) +swap \
    -background none -layers merge +repage "$out/windows-$(basename "$shot")"
  echo "$out/windows-$(basename "$shot")"
done
