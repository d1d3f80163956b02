#!/usr/bin/env bash
# Runs every benchmark of a build directory: bench/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build/release}
here=$(dirname "$0")
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
for s in "$here"/*_bench.py; do
  [ -e "$s" ] || continue
  echo "== $(basename "$s")"
  python3 "$s" "$build/daylo"
done
