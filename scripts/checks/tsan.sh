#!/usr/bin/env bash
# Test programs under ThreadSanitizer, in a build of their own
# (build-checks/tsan), each run once.
#   tsan.sh                  the programs listed below
#   tsan.sh <program>...     just those
# Exits non-zero when the build fails or any program reports a race.
# RV_JOBS bounds the build's parallel jobs (default: every processor).
set -euo pipefail

# The read/write lock, the guarded lists, the product list's keyed index
# (rebuilt by whichever reader comes first), the deflate workers of large
# buffers, the trace sink, the XML DOM's node
# blocks (freed on other threads) and the sheet model (eight threads fill
# sheets of their own at once, eight load and save sheet files of their own,
# eight load, fill and save prepared sheets of their own,
# and two calculators run side by side), the engine's open sheets
# (sessions opening sheets and changing databases at once), two request
# threads writing client variables of one session, the server's
# connection threads beside its main loop, and the server program itself
# under many clients at once (its own races end it, which fails the test).
default_targets=(
  core_base_ReadWriteLockTest
  core_base_ThreadListTest
  core_base_ZlibTest
  core_data_ProductsTest
  platform_win_TraceAndNamesTest
  core_xml_NodeArenaTest
  sheets_controls_LinkThreadsTest
  sheets_calc_CalculatorThreadsTest
  sheets_form_SheetFileThreadsTest
  sheets_form_SheetFillThreadsTest
  engine_core_EngineSheetThreadsTest
  engine_core_EngineVariablesTest
  server_core_ServerModuleTest
  server_core_ServerLoadTest
)

top=${RV_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
build="$top/build-checks/tsan"
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${default_targets[@]}"); fi

mkdir -p "$build"
log="$build/build.log"
if [ ! -f "$build/build.ninja" ]; then
  if ! cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >"$log" 2>&1; then
    tail -n 40 "$log"
    exit 1
  fi
fi
if ! cmake --build "$build" --target "${targets[@]}" -j "${RV_JOBS:-$(nproc)}" >"$log" 2>&1; then
  tail -n 40 "$log"
  exit 1
fi

# Older ThreadSanitizer runtimes refuse the address layout of kernels with
# more randomisation; running without it is what their documentation advises.
run=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
failed=0
for t in "${targets[@]}"; do
  exe=$(find "$build" -name "$t" -type f -perm -u+x | head -n1)
  if "${run[@]}" "$exe" --gtest_brief=1 >"$build/$t.log" 2>&1; then
    echo "tsan: $t passed"
  else
    echo "tsan: $t FAILED"
    tail -n 40 "$build/$t.log"
    failed=1
  fi
done
exit $failed
