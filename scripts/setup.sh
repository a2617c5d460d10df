#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, only those
# that are missing. Safe to run again: a second run installs nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libglm-dev nlohmann-json3-dev
  libpng-dev libjpeg62-turbo-dev libzip-dev libtinygltf-dev libstb-dev
  libbullet-dev libfreetype-dev fonts-wqy-microhei
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev xvfb xdotool x11-apps
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
