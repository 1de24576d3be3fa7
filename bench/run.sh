#!/usr/bin/env bash
# Runs every benchmark under bench/ against the installed package and the C++ core.
# Not part of the test command: timing goals are measured here, never asserted in tests.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
shopt -s nullglob
status=0
for b in bench/bench_*.py; do
  echo "== $b"
  "$PY" "$b" || status=1
done
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMAR_BUILD_BENCH=ON \
  -DVEMAR_BUILD_TESTS=OFF -DVEMAR_BUILD_PYTHON=OFF >/dev/null
cmake --build build/bench >/dev/null
if [ -d build/bench/bench ]; then
  for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $b"
    "$b" || status=1
  done
fi
exit $status
