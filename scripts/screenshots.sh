#!/usr/bin/env bash
# Renders the installer's windows under Xvfb into docs/screenshots/: the quick-install window,
# the custom-install window, and the custom-install window during an installation, in each of
# the thirteen languages; and two failure boxes (a damaged package in English, a missing package
# in Arabic). Needs xvfb and imagemagick (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset default >/dev/null
cmake --build build/default --target ui_window_shots stage

out=$root/docs/screenshots
raw=$(mktemp -d)
runtime=$(mktemp -d)
failing=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$raw" "$runtime" "$failing"' EXIT
mkdir -p "$out"

# A temporary folder of its own: no other program's instance key looks like a running product.
export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software XDG_RUNTIME_DIR=$runtime TMPDIR=$runtime
# The custom-install window shows the default directory under this home folder.
export HOME=/home/viewer
shoot() {  # locale, then the renderer's arguments after the stage folder
  local locale=$1; shift
  LC_ALL=$locale.UTF-8 LANG=$locale.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" \
    build/default/tools-bin/ui_window_shots "$@" 2>/dev/null
}
for locale in en_US zh_TW id_ID vi_VN th_TH fil_PH ms_MY ur_PK ar_AE pt_BR es_ES hi_IN tr_TR; do
  shoot "$locale" build/default/stage "$raw" "-$locale"
done

# Failure boxes: the renderer works in a folder of its own whose package it removes or damages.
mkdir -p "$failing/Resources"
cp -r build/default/stage/Resources/QML build/default/stage/Resources/Locale "$failing/Resources/"
shoot en_US "$failing" "$raw" "-en_US" damaged
shoot ar_AE "$failing" "$raw" "-ar_AE" missing

# A soft shadow around each window, as it would sit on a desktop.
for shot in "$raw"/*.png; do
  convert "$shot" \( +clone -background '#000000' -shadow 55x14+0+8 \) +swap \
    -background none -layers merge +repage "$out/$(basename "$shot")"
done
ls -1 "$out"
