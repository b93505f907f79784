#!/usr/bin/env bash
# Sets the machine up, builds, and runs the main job.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
build=${RV_BUILD_DIR:-"$top/build"}
# --demo-pdf OUT: the demo retailer's quote sheet filled from the demo
# product, written as the PDF file OUT.
if [[ "${1:-}" == "--demo-pdf" ]]; then
  if [[ $# -ne 2 || -z "$2" ]]; then
    echo "usage: scripts/run.sh --demo-pdf OUT.pdf" >&2
    exit 2
  fi
  exec "$build/bin/RVDemoQuote" "$2"
fi
echo "Built into $build. No program of the system runs yet: the libraries and their tests are built."
