#!/usr/bin/env bash
# Builds and runs every benchmark program; each prints its table and then one
# "goal ..." line per speed or memory goal.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
build=${RV_BUILD_DIR:-"$top/build"}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.1 2>&1
done
