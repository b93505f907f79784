#!/usr/bin/env bash
# Tests under ThreadSanitizer, in a build of their own (build-checks/tsan):
# the tests of each file listed below, each test in its own process.
#   tsan.sh                  the files listed below
#   tsan.sh <file>...        just those (core_base_ZlibTest), or whole
#                            programs (core_base_tests)
# Exits non-zero when the build fails or any test reports a race.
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
# connection threads beside its main loop, callers handing work to the
# main loop (awake at first, then asleep), the PDF writer's deflating
# worker, the page model's font measures that every text shares (two
# threads lay out and draw pages of their own), and the server program
# itself under many clients at once (its own races end it, which fails the
# test).
default_files=(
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
  server_base_MainLoopTest
  output_pdf_PdfPicturesTest
  pagemodel_DrawThreadsTest
  server_core_ServerLoadTest
)

top=${RV_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$top/scripts/checks/lib/test_files.sh"
build="$top/build-checks/tsan"
jobs=${RV_JOBS:-$(nproc)}
if [ $# -gt 0 ]; then files=("$@"); else files=("${default_files[@]}"); fi
mapfile -t targets < <(for f in "${files[@]}"; do rv_test_program "$f"; done | sort -u)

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
if ! cmake --build "$build" --target "${targets[@]}" -j "$jobs" >"$log" 2>&1; then
  tail -n 40 "$log"
  exit 1
fi

# Older ThreadSanitizer runtimes refuse the address layout of kernels with
# more randomisation; running without it is what their documentation advises.
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  rv_runner=(setarch "$(uname -m)" -R)
fi
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
failed=0
for f in "${files[@]}"; do
  if rv_run_test_file "$build" "$f" "$build/$f.log" -j "$jobs"; then
    echo "tsan: $f passed"
  else
    echo "tsan: $f FAILED"
    tail -n 40 "$build/$f.log"
    failed=1
  fi
done
exit $failed
