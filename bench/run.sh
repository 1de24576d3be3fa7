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
if [ -d build/bench ]; then
  for b in build/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $b"
    "$b" || status=1
  done
fi
exit $status
