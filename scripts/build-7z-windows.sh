#!/usr/bin/env bash
# Builds the 32-bit Windows codec library "7z.dll" (and the 7-Zip command line "7z.exe" that the
# tests make archives with, as the Linux tests use 7z) from Debian's source package 7zip with
# mingw-w64 i686. Once: what is already in the output folder is kept.
#   scripts/build-7z-windows.sh <output folder>
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
[ -f "$out/7z.dll" ] && [ -f "$out/7z.exe" ] && exit 0

start=$(date +%s)
src=$(find "$out/src" -mindepth 1 -maxdepth 1 -type d -name '7zip-*' 2>/dev/null | head -n1 || true)
if [ -z "$src" ] || [ ! -f "$src/.zaza-fetched" ]; then
  rm -rf "$out/src"
  src=$(bash "$here/debian-source.sh" 7zip "$out/src")
  src=$(tail -n1 <<<"$src")
  touch "$src/.zaza-fetched"
fi

# The -posix compilers, as for the rest of the Windows build; through ccache when it is there.
cc=(i686-w64-mingw32-gcc-posix) cxx=(i686-w64-mingw32-g++-posix)
if command -v ccache >/dev/null; then
  cc=(ccache "${cc[@]}") cxx=(ccache "${cxx[@]}")
  export CCACHE_BASEDIR=$out CCACHE_NOHASHDIR=1
fi
# IS_MINGW picks the Windows sources, MSYSTEM the POSIX shell commands of the makefiles; no RAR,
# as Debian builds it. Warnings are not errors: a newer compiler must not stop the build.
make_args=(IS_MINGW=1 MSYSTEM=1 "CC=${cc[*]}" "CXX=${cxx[*]}" RC=i686-w64-mingw32-windres
           DISABLE_RAR=1 CFLAGS_WARN_WALL=-w "-j${ZAZA_JOBS:-2}")

build() { # <makefile folder> <object folder> <program> <destination name>
  mkdir -p "$2"
  make -C "$src/CPP/7zip/$1" -f makefile.gcc "${make_args[@]}" O="$2" >"$2/build.log" 2>&1 ||
    { tail -n 30 "$2/build.log" >&2; exit 1; }
  cp "$2/$3" "$out/$4.tmp"
  mv "$out/$4.tmp" "$out/$4"
}

[ -f "$out/7z.dll" ] || build Bundles/Format7zF "$out/obj-dll" 7z.dll 7z.dll
[ -f "$out/7z.exe" ] || build UI/Console "$out/obj-exe" 7z.exe 7z.exe
echo "Windows 7z.dll and 7z.exe built from $(basename "$src") in $(( $(date +%s) - start )) s"
