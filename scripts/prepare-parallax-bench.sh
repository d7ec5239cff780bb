#!/usr/bin/env bash
# Installs Debian's python3-skimage (benchmarks only, never the tests) and writes its calibrated
# "motorcycle" stereo pair with ground truth to build/bench/motorcycle for the parallax benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! dpkg-query -W -f='${Status}' python3-skimage 2>/dev/null | grep -q "install ok installed"; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends python3-skimage
fi
/usr/bin/python3 scripts/export_motorcycle.py build/bench/motorcycle
