#!/usr/bin/env bash
# Builds a static Qt 5.15.8 (qtbase + qtdeclarative) for 32-bit Windows with mingw-w64 i686 from
# Debian's source packages, once. The mingw preset builds the installer against it when present.
#   Install folder: $ZAZA_QT_WINDOWS, default ~/.cache/zaza/qt-5.15.8-mingw-i686
#   Work folder:    ~/.cache/zaza/qt-5.15.8-mingw-i686-work (kept for an interrupted build)
# About an hour and a half on two cores; start it in the background at low priority:
#   nohup nice -n 19 bash scripts/build-qt-windows.sh > qt-windows-build.log 2>&1 &
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "$0")" && pwd)
prefix=${ZAZA_QT_WINDOWS:-$HOME/.cache/zaza/qt-5.15.8-mingw-i686}
work=${prefix}-work
marker=$prefix/.zaza-complete
jobs=${ZAZA_QT_JOBS:-2}

if [ -f "$marker" ]; then
  echo "Qt for Windows is already built in $prefix"
  exit 0
fi

# Qt's configure and the host tools need a native compiler and perl; the sources come through
# apt-get source (dpkg-dev).
bash "$here/install-deps.sh"

start=$(date +%s)
mkdir -p "$work"

# The -posix compilers (std::thread) under the plain cross names Qt's win32-g++ make configuration calls;
# through ccache of the work folder's own so a restarted build is fast.
tools=$work/toolchain
mkdir -p "$tools"
for t in gcc g++; do
  printf '#!/bin/sh\nexec ccache /usr/bin/i686-w64-mingw32-%s-posix "$@"\n' "$t" > "$tools/i686-w64-mingw32-$t"
  chmod +x "$tools/i686-w64-mingw32-$t"
done
export PATH=$tools:$PATH
export CCACHE_DIR=$work/ccache CCACHE_MAXSIZE=5G

fetch() { # package -> unpacked folder (fetched once)
  local d
  d=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-5.15.8*" 2>/dev/null | head -n1 || true)
  if [ -z "$d" ] || [ ! -f "$d/.zaza-fetched" ]; then
    d=$(bash "$here/debian-source.sh" "$1" "$work/src")
    d=$(tail -n1 <<<"$d")
    touch "$d/.zaza-fetched"
  fi
  echo "$d"
}

qtbase=$(fetch qtbase-opensource-src)
qtdeclarative=$(fetch qtdeclarative-opensource-src)
[ -d "$qtbase" ] && [ -d "$qtdeclarative" ] || { echo "Qt sources missing" >&2; exit 1; }
echo "qtbase: $qtbase"
echo "qtdeclarative: $qtdeclarative"

# qtbase, in a build folder of its own.
if [ ! -f "$work/qtbase.done" ]; then
  mkdir -p "$work/build-qtbase"
  cd "$work/build-qtbase"
  # Debian's source lacks the non-free wintab.h (no tablet events) and the bundled SQLite (no
  # SQL drivers; nothing here stores data in SQL). Quick draws with its software renderer: no
  # OpenGL.
  options=(-prefix "$prefix"
    -xplatform win32-g++ -device-option CROSS_COMPILE=i686-w64-mingw32-
    -static -static-runtime -release -no-opengl -opensource -confirm-license
    -nomake examples -nomake tests
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-freetype
    -no-feature-tabletevent -no-dbus -no-icu -no-fontconfig
    -no-sql-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql
    -silent)
  # Configured again when the options change; the compiler cache keeps that cheap.
  if [ ! -f Makefile ] || [ "$(cat configured-with 2>/dev/null)" != "${options[*]}" ]; then
    "$qtbase/configure" "${options[@]}"
    printf '%s' "${options[*]}" > configured-with
  fi
  make -j"$jobs"
  make install
  touch "$work/qtbase.done"
  echo "qtbase built after $(( ($(date +%s) - start) / 60 )) min"
fi

# qtdeclarative with that Qt's qmake; its Direct3D 12 renderer needs Microsoft's shader compiler.
if [ ! -f "$work/qtdeclarative.done" ]; then
  mkdir -p "$work/build-qtdeclarative"
  cd "$work/build-qtdeclarative"
  [ -f Makefile ] || "$prefix/bin/qmake" "$qtdeclarative" -- -no-feature-d3d12
  make -j"$jobs"
  make install
  touch "$work/qtdeclarative.done"
fi

printf 'qtbase %s\nqtdeclarative %s\nbuilt %s in %d min\n' "$(basename "$qtbase")" "$(basename "$qtdeclarative")" \
  "$(date -u +%FT%TZ)" "$(( ($(date +%s) - start) / 60 ))" > "$marker"
echo "Qt for Windows is ready in $prefix ($(( ($(date +%s) - start) / 60 )) min)"
