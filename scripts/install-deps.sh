#!/usr/bin/env bash
# Installs, from Debian 12's packages, what the project needs.
#   install-deps.sh        everything: build, run, test, benchmarks, fuzzing, the Windows build
#   install-deps.sh --run  only what building and running the installer needs
set -euo pipefail

# Building the installer, its codec link and its product package, and running it.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-templates2 qml-module-qtquick-layouts qml-module-qtquick-dialogs
  qml-module-qt-labs-platform qml-module-qtgraphicaleffects
  libspdlog-dev libfmt-dev p7zip-full libzip-dev
  fonts-dejavu-core fonts-droid-fallback
  # The windows' fonts for Devanagari, Thai, Arabic and Nastaliq Urdu (and Noto Sans for Latin),
  # and xdg-open, which opens the agreement page.
  fonts-noto-core xdg-utils
  # pyftsubset: the build cuts the fonts the installer ships (Resources/Fonts/) from the Noto and
  # Droid files above, down to the characters of its language table.
  fonttools
)
# Tests, benchmarks, the Update library, fuzzing (clang), screenshots (Xvfb), and the 32-bit
# Windows build of the Qt-free parts (GoogleTest is built from its sources there) with Wine
# to run its tests.
test_packages=(
  ccache clang libclang-rt-14-dev
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev openssl curl
  libgtest-dev xvfb xauth imagemagick zip
  # bsdtar: the archive benchmark's second peer.
  libarchive-tools
  g++-mingw-w64-i686-posix googletest wine wine32
  # Debian source packages fetched for the Windows build (the codec library, Qt for Windows;
  # Qt's QML module needs Python to build).
  dpkg-dev perl xz-utils python3
)

packages=("${run_packages[@]}")
if [ "${1:-}" != "--run" ]; then
  packages+=("${test_packages[@]}")
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# wine32 is an i386 package.
if [ "${1:-}" != "--run" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture"
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
