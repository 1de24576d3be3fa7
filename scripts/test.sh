#!/usr/bin/env bash
# Builds and installs the package, runs the C++ tests (plain and under ASan+UBSan), then the
# Python tests. Any failure ends the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

PY=${PYTHON:-python3}
JOBS=${JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS
# Paths inside the project are hashed relative to it, so a fresh clone elsewhere reuses the
# compiler cache of an earlier run on the same machine.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

echo "== build and install the package (with the C++ tests in the same tree)"
SKBUILD_CMAKE_DEFINE="VEMAR_BUILD_TESTS=ON" \
  "$PY" -m pip install -q --disable-pip-version-check --root-user-action=ignore --no-build-isolation .

echo "== C++ tests"
ctest --test-dir build/py --output-on-failure -j "$JOBS"

echo "== C++ tests under ASan+UBSan"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEMAR_SANITIZE=ON \
  -DVEMAR_BUILD_PYTHON=OFF -DVEMAR_BUILD_TESTS=ON >/dev/null
cmake --build build/asan
ctest --test-dir build/asan --output-on-failure -j "$JOBS"

echo "== Python tests"
"$PY" -m pytest -q --timeout 120 -p no:cacheprovider tests "$@"
