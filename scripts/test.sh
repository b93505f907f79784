#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test: the CTest suite, then each
# extra check in scripts/checks/ (sanitizer builds, short fuzz runs), each of
# which builds what it needs in a folder of its own.  The last line sums up
# both: "summary: N passed, N failed".
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" || exit 1
build=${RV_BUILD_DIR:-"$top/build"}
export RV_SOURCE_DIR="$top"

log="$build/ctest.log"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600) 2>&1 | tee "$log"
ctest_status=${PIPESTATUS[0]}
total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -1)
total=${total:-0}
failed=${failed:-0}
passed=$((total - failed))
if [ "$ctest_status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi

shopt -s nullglob
for check in "$top"/scripts/checks/*.sh; do
  name=$(basename "$check" .sh)
  echo "check $name:"
  if RV_TOP="$top" bash "$check"; then
    echo "check $name: passed"
    passed=$((passed + 1))
  else
    echo "check $name: FAILED"
    failed=$((failed + 1))
  fi
done
echo "summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
