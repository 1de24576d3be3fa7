#!/usr/bin/env bash
# Runs every benchmark under bench/ against the installed package and the C++ core, on all cores
# and again restricted to two (taskset -c 0,1). Not part of the test command: timing goals are
# measured here, never asserted in tests.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMAR_BUILD_BENCH=ON \
  -DVEMAR_BUILD_TESTS=OFF -DVEMAR_BUILD_PYTHON=OFF >/dev/null
cmake --build build/bench >/dev/null
export VEMAR_BENCH_SERVER="$PWD/build/bench/bench/bench_server"
shopt -s nullglob
status=0
for cores in "" "0,1"; do
  run=()
  [ -n "$cores" ] && run=(taskset -c "$cores")
  echo "=== cores: ${cores:-all}"
  for b in bench/bench_*.py; do
    [ "$b" = bench/bench_server.py ] && continue
    echo "== $b"
    "${run[@]}" "$PY" "$b" || status=1
  done
  for b in build/bench/bench/bench_*; do
    [ -x "$b" ] && [ "$(basename "$b")" != bench_server ] || continue
    echo "== $b"
    "${run[@]}" "$b" || status=1
  done
done
exit $status
