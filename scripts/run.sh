#!/usr/bin/env bash
# Installs what building and running the installer needs, builds the installer, its codec link
# and the product package only, and starts the installer from the build's stage/ folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh --run
# Tests, benchmarks and the Update library are left to the test command (scripts/test.sh).
cmake --preset default -DZAZA_BUILD_TESTS=OFF -DZAZA_BUILD_BENCH=OFF -DZAZA_WITH_UPDATE=OFF >/dev/null
cmake --build --preset default --target stage package_zip
cd build/default/stage
exec ./ZazaZivezuvaInstall "$@"
