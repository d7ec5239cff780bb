#!/usr/bin/env bash
# Installs Debian's python3-skimage (benchmarks only, never the tests) and writes its calibrated
# "motorcycle" stereo pair with ground truth to build/bench/motorcycle for the parallax benchmark. Also
# makes build/bench-venv, a virtual environment with OpenCV and numpy for bench/block_matcher.py, which
# sets OpenCV's semi-global block matcher beside ours; OpenCV is never a dependency of QUORVA itself.
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for package in python3-skimage python3-venv; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
/usr/bin/python3 scripts/export_motorcycle.py build/bench/motorcycle
venv=build/bench-venv
[ -x "$venv/bin/python" ] || python3 -m venv "$venv"
if ! "$venv/bin/python" -c "import cv2, numpy" 2>/dev/null; then
  "$venv/bin/python" -m pip install --quiet opencv-python-headless numpy
fi
