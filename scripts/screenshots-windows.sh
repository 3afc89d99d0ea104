#!/usr/bin/env bash
# Renders the installer's two windows with the Windows program under Wine on Xvfb into
# docs/screenshots/windows-*.png, beside the Linux pictures: the renderer ui_window_shots.exe of
# the mingw build (the static Qt for Windows of scripts/build-qt-windows.sh, its Windows platform
# plugin, software rendering), in English, Arabic (right to left), Hindi and Thai. The host's fonts
# are kept from Wine (an empty fontconfig setup, a prefix of its own that never saw them): like a
# Windows without any of the families the windows name first, the pictures show the fonts the
# installer ships in Resources/Fonts/. Needs that Qt, wine and xvfb (scripts/install-deps.sh).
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

# A Wine prefix of its own: it is started on the X display, the tests' prefix never is; and it
# keeps a list of the fonts it found when created, so it is made without the host's.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/fontconfig</cachedir></fontconfig>\n' \
  "$raw" > "$raw/fonts.conf"
export FONTCONFIG_FILE=$raw/fonts.conf
export WINEPREFIX=$root/build/mingw/wineprefix-shots-bare WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export HOME=$root/build/mingw/wine-home-shots
mkdir -p "$HOME"
# Wine hands WINEQT_* to Windows programs as QT_* (it keeps QT_* for itself).
export WINEQT_QPA_PLATFORM=windows WINEQT_QUICK_BACKEND=software
program=$(windows_path "$root/build/mingw/tools-bin/ui_window_shots.exe")
stage=$(windows_path "$root/build/mingw/stage")
# Wine takes the Windows user language from the Unix locale variables.
for locale in en_US ar_AE hi_IN th_TH; do
  LC_ALL=$locale.UTF-8 LANG=$locale.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
    wineboot -i >/dev/null 2>&1
    wine "$1" "$2" "$3" "$4"
    status=$?
    wineserver -w
    exit $status' shots "$program" "$stage" "$(windows_path "$raw")" "-$locale"

  # The same soft shadow as the Linux pictures.
  for shot in "$raw/quick-install-$locale.png" "$raw/custom-install-$locale.png"; do
    convert "$shot" \( +clone -background '#000000' -shadow 55x14+0+8 \) +swap \
      -background none -layers merge +repage "$out/windows-$(basename "$shot")"
    echo "$out/windows-$(basename "$shot")"
  done
done
