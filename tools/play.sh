#!/usr/bin/env bash
# Installs what is missing, builds the game (release) and starts it. Options pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release > /dev/null
cmake --build --preset release -j "$(nproc)" --target tumbledoll
exec ./build/release/tumbledoll "$@"
