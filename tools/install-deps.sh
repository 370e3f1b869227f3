#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Safe to run again:
# it only calls apt when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libopenal-dev libbox2d-dev libsqlite3-dev
  nlohmann-json3-dev libglm-dev libcurl4-openssl-dev
  libwebp-dev  # launch clips: animated WebP (libwebpmux's animation encoder)
  libre2-dev  # scenario "matches" patterns
  fonts-dejavu-core fonts-wqy-microhei
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth
  python3  # content generators (tools/contentgen) and the doll content test
  sox      # checking the synthesised clips (stats, spectrograms)
  libegl1 libegl-mesa0 libgl1-mesa-dri libgles2  # GL with no display: Mesa through EGL
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
