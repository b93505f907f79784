#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
build=${RV_BUILD_DIR:-"$top/build"}
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
