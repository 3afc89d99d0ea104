#!/usr/bin/env bash
# Renders the installer's windows under Xvfb into docs/screenshots/: the quick-install window,
# the custom-install window, and the custom-install window during an installation, in English and
# in Traditional Chinese. Needs xvfb and imagemagick (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset default >/dev/null
cmake --build build/default --target ui_window_shots stage

out=$root/docs/screenshots
raw=$(mktemp -d)
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$raw" "$runtime"' EXIT
mkdir -p "$out"

export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software XDG_RUNTIME_DIR=$runtime
# The custom-install window shows the default directory under this home folder.
export HOME=/home/viewer
for locale in en_US zh_TW; do
  LC_ALL=$locale.UTF-8 LANG=$locale.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" \
    build/default/test-bin/ui_window_shots build/default/stage "$raw" "-$locale" 2>/dev/null
done

# A soft shadow around each window, as it would sit on a desktop.
for shot in "$raw"/*.png; do
  convert "$shot" \( +clone -background '#000000' -shadow 55x14+0+8 \) +swap \
    -background none -layers merge +repage "$out/$(basename "$shot")"
done
ls -1 "$out"
