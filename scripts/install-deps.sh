#!/usr/bin/env bash
# Installs what building and testing QUORVA needs on a fresh Debian machine. Safe to run again.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libopenimageio-dev nlohmann-json3-dev
  clang-14 libclang-rt-14-dev libomp-14-dev fonts-dejavu-core libwebp-dev pkg-config clang-format
  clang-tidy python3-venv python3-dev zlib1g-dev ffmpeg openimageio-tools libavformat-dev libavcodec-dev
  libswscale-dev libavutil-dev chromium python3-skimage)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The Python package is built and tested in a virtual environment of its own under build/.
bash "$(dirname "$0")/python-env.sh"
