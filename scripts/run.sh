#!/usr/bin/env bash
# Installs what is needed, builds, and starts the installer from the build's stage/ folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
cd build/default/stage
exec ./ZazaZivezuvaInstall "$@"
