#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test: the CTest suite, then each
# extra check in scripts/checks/ (sanitizer builds, short fuzz runs), each of
# which builds what it needs in a folder of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
build=${RV_BUILD_DIR:-"$top/build"}
export RV_SOURCE_DIR="$top"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)

shopt -s nullglob
failed=0
for check in "$top"/scripts/checks/*.sh; do
  name=$(basename "$check" .sh)
  echo "check $name:"
  if RV_TOP="$top" bash "$check"; then
    echo "check $name: passed"
  else
    echo "check $name: FAILED"
    failed=1
  fi
done
exit $failed
