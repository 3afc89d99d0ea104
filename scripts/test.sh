#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the plain build, then the build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the archive layer with ThreadSanitizer,
# then a short run of the archive fuzzer,
# then the 32-bit Windows build of the Qt-free parts with its tests under Wine. Exits non-zero
# on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

status=0
for preset in default asan; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "=== $preset: test"
  if ! ctest --preset "$preset"; then
    status=1
  fi
done

# The archive layer's parallel extraction under ThreadSanitizer (its tests only).
echo "=== tsan: configure, build and test the archive layer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
if ! ctest --preset tsan; then
  status=1
fi

# A short libFuzzer run of the archive layer from the generated seeds (clang, AddressSanitizer).
echo "=== fuzz: configure, build and run for 60 s"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/corpus
if ! build/fuzz/bin/archive_fuzzer -max_total_time=60 -timeout=30 -rss_limit_mb=2048 \
    build/fuzz/corpus build/fuzz/fuzz-seeds >build/fuzz/fuzz.log 2>&1; then
  tail -n 60 build/fuzz/fuzz.log
  status=1
else
  tail -n 1 build/fuzz/fuzz.log
fi
# The same for the uninstaller's list: random lists over a scratch installation with links to a
# marker folder beside it.
mkdir -p build/fuzz/uninstall-corpus
if ! build/fuzz/bin/uninstall_list_fuzzer -max_total_time=60 -timeout=30 -rss_limit_mb=2048 \
    build/fuzz/uninstall-corpus build/fuzz/uninstall-fuzz-seeds >build/fuzz/uninstall-fuzz.log 2>&1; then
  tail -n 60 build/fuzz/uninstall-fuzz.log
  status=1
else
  tail -n 1 build/fuzz/uninstall-fuzz.log
fi

# The Windows installer needs the static Qt for Windows that scripts/build-qt-windows.sh builds
# once into a cache folder (far longer than this command may take): used when it is there, never
# built here.
qt_windows=${ZAZA_QT_WINDOWS:-$HOME/.cache/zaza/qt-5.15.8-mingw-i686}
windows_installer=yes
if [ ! -f "$qt_windows/.zaza-complete" ]; then
  windows_installer=
  echo "=== Windows installer tests SKIPPED: no finished Qt for Windows in $qt_windows" \
       "(bash scripts/build-qt-windows.sh builds it once, in the background; see README)"
fi
echo "=== mingw: configure and build (32-bit Windows; 7z.dll from source on the first build)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw
echo "=== mingw: test under Wine"
# The build's own Wine prefix is made once, before test discovery runs programs in it.
build/mingw/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || status=1
windows_log=$root/build/mingw/wine-tests.log
if ! ctest --preset mingw 2>&1 | tee "$windows_log"; then
  status=1
fi
# Programs the tests started (command interpreters, say) may still be running: wait for them.
WINEPREFIX=$root/build/mingw/wineprefix timeout 120 wineserver -w || true
summary=$(grep -aE '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$windows_log" || true)
if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
  failed=${BASH_REMATCH[1]}
  total=${BASH_REMATCH[2]}
  skipped=$(grep -ac ' (Skipped)$' "$windows_log" || true)
  echo "=== Windows suite under Wine: $((total - failed - skipped)) passed, $failed failed," \
       "$skipped skipped, $total in all"
  [ "$failed" -eq 0 ] || status=1
else
  echo "=== Windows suite under Wine: no result (see $windows_log)"
  status=1
fi
# Extraction through the built 7z.dll, the package unpacker and the windowless install on their own.
codec_lines=$(grep -aE 'Test +#[0-9]+: (ArchiveExtract|PackageUnpacker|WindowlessInstall)\.' \
  "$windows_log" || true)
codec_total=$(grep -c . <<<"$codec_lines" || true)
codec_passed=$(grep -c ' Passed ' <<<"$codec_lines" || true)
echo "=== Windows extraction, unpacker and windowless install with the built 7z.dll:" \
     "$codec_passed passed, $((codec_total - codec_passed)) not passed, $codec_total in all"
[ "$codec_total" -gt 0 ] && [ "$codec_passed" -eq "$codec_total" ] || status=1
# The installer's own tests (label "installer"): windows, languages, start-up, failure texts and
# the staged installer's run under Wine.
if [ -n "$windows_installer" ]; then
  installer_names=$(ctest --test-dir build/mingw -N -L installer | sed -n 's/^ *Test *#[0-9]*: //p')
  installer_total=$(grep -c . <<<"$installer_names" || true)
  installer_passed=0
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    if grep -aqE "Test +#[0-9]+: $(sed 's/[][\.*^$]/\\&/g' <<<"$name") \.+ +Passed" "$windows_log"; then
      installer_passed=$((installer_passed + 1))
    fi
  done <<<"$installer_names"
  echo "=== Windows installer (ZazaZivezuvaInstall.exe) under Wine:" \
       "$installer_passed passed, $((installer_total - installer_passed)) not passed, $installer_total in all"
  [ "$installer_total" -gt 0 ] && [ "$installer_passed" -eq "$installer_total" ] || status=1
else
  echo "=== Windows installer (ZazaZivezuvaInstall.exe) under Wine: skipped, no Qt for Windows"
fi
exit $status
