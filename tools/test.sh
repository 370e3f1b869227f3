#!/usr/bin/env bash
# Installs what is missing, builds the tests (plain and under ASan + UBSan) and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
for preset in debug asan; do
  echo "== $preset build =="
  cmake --preset "$preset" > /dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests =="
  ctest --preset "$preset" -j "$jobs"
done
