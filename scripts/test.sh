#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the plain build, then the build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of the archive fuzzer.
# Exits non-zero on any failure.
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

# A short libFuzzer run of the archive layer from the generated seeds (clang, AddressSanitizer).
echo "=== fuzz: configure, build and run for 60 s"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/corpus
if ! build/fuzz/bin/ArchiveFuzzer -max_total_time=60 -timeout=30 -rss_limit_mb=2048 \
    build/fuzz/corpus build/fuzz/fuzz-seeds >build/fuzz/fuzz.log 2>&1; then
  tail -n 60 build/fuzz/fuzz.log
  status=1
else
  tail -n 1 build/fuzz/fuzz.log
fi
exit $status
