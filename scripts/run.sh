#!/usr/bin/env bash
# Sets the machine up, builds, and runs the main job.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
build=${RV_BUILD_DIR:-"$top/build"}
echo "Built into $build. No program of the system runs yet: the libraries and their tests are built."
