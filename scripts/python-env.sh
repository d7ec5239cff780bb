#!/usr/bin/env bash
# Makes the Python environment that builds and tests the Python package: a virtual environment under
# build/python-venv, never the system's Python. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
venv=build/python-venv
[ -x "$venv/bin/python" ] || python3 -m venv "$venv"
"$venv/bin/python" -m pip install --quiet --upgrade pip
"$venv/bin/python" -m pip install --quiet nanobind scikit-build-core numpy pytest "dask[distributed]" pandas
