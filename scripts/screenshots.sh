#!/usr/bin/env bash
# Builds (through scripts/setup.sh, into $RV_BUILD_DIR or build/) and runs
# every GUI test program (the CTest label "gui") offscreen at 96 dots per
# inch, with RV_SCREENSHOT_DIR set to <build>/screenshots, where the tests
# write pictures of their windows (testsupport/Screenshot.h); then lists
# the pictures written.  Exits non-zero when the build or a test fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" || exit 1
build=${RV_BUILD_DIR:-"$top/build"}
shots="$build/screenshots"
rm -rf "$shots"
mkdir -p "$shots"

export RV_SOURCE_DIR="$top" RV_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96
(cd "$build" && ctest -L gui --output-on-failure -j "$(nproc)" --timeout 600)
status=$?

count=0
while IFS= read -r picture; do
  echo "$picture"
  count=$((count + 1))
done < <(find "$shots" -name '*.png' | sort)
echo "screenshots: $count in $shots"
exit "$status"
