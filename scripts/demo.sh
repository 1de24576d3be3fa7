#!/usr/bin/env bash
# Builds and installs the package, then runs a demo session against the local trading-server simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
PY=${PYTHON:-python3}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-$(nproc)} \
  "$PY" -m pip install -q --disable-pip-version-check --root-user-action=ignore --no-build-isolation .
exec "$PY" examples/demo.py
