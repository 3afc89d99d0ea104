#!/usr/bin/env bash
# Builds the default preset and runs every benchmark program in build/default/bench-bin/.
# Each prints its own figures and its ratio against the peer it is measured with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default
status=0
work=$(mktemp -d "$root/build/default/bench-work.XXXXXX")
trap 'rm -rf "$work"' EXIT
for program in build/default/bench-bin/*; do
  # Programs only: not the codec library linked in beside them.
  [ -f "$program" ] && [ ! -L "$program" ] && [ -x "$program" ] || continue
  case "$program" in *.dll|*.so) continue ;; esac
  echo "=== $(basename "$program")"
  (cd "$work" && "$root/$program") || status=1
done
exit $status
