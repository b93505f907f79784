#!/usr/bin/env bash
# Short libFuzzer runs of the stream and file readers: packed encodings,
# data grid streams, the users list, archives, "QCMP" blocks, "SPIS"
# run-length streams, request and reply framing, INI files, folder registry
# values, product XML, the page model's XML and sheet headers.
#
# Builds the fuzz programs (each library's fuzz/*.cpp, RV_FUZZ on) and the
# tests that make their seeds with clang-14 and the address and
# undefined-behaviour sanitizers into build-checks/reader-fuzz, runs those
# tests there (so they also run under the sanitizers) with RV_FUZZ_CORPUS
# set, which keeps every valid input they make as a seed, then runs the
# fuzzers four at a time, RV_READER_FUZZ_SECONDS (30) seconds each.  Fails
# on any crash, sanitizer report, unexpected exception or broken round trip.
set -euo pipefail
top=${RV_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$top/scripts/checks/lib/test_files.sh"
build="$top/build-checks/reader-fuzz"
seconds=${RV_READER_FUZZ_SECONDS:-30}
parallel=${RV_READER_FUZZ_JOBS:-4}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"

# fuzzer program | corpus | test file that seeds it
targets=(
  "core/base/core_base_PackedFuzz|packed|core_base_PackedTest"
  "core/data/core_data_GridStreamFuzz|grid|core_data_DataGridStreamTest"
  "engine/users/engine_users_UsersFuzz|users|engine_users_UserDefsTest"
  "core/codec/core_codec_ArchiveFuzz|archive|core_codec_RVCompressionTest"
  "core/codec/core_codec_QuickCompressFuzz|qcmp|core_codec_QuickCompressTest"
  "core/codec/core_codec_RleFuzz|rle|core_codec_NorvRLETest"
  "engine/protocol/engine_protocol_RequestFuzz|request|engine_protocol_FramingTest"
  "platform/win/platform_win_IniFuzz|ini|platform_win_IniFileTest"
  "core/settings/core_settings_RegistryValueFuzz|registryvalue|core_settings_FolderRegistryTest"
  "core/data/core_data_ProductXmlFuzz|productxml|core_data_ProductXmlTest"
  "core/pagemodel/pagemodel_PageModelFuzz|pagemodel|pagemodel_XmlFormsTest"
  "core/data/core_data_SheetHeaderFuzz|sheetheader|core_data_QuoteInfoTest"
)

if [ ! -f "$build/build.ninja" ] || ! grep -q '^RV_FUZZ:.*=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$build"
  mkdir -p "$(dirname "$build")"
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRV_FUZZ=ON "${launcher[@]}" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >"$build.configure.log" 2>&1 ||
    { echo "reader_fuzz: configuring failed:"; tail -30 "$build.configure.log"; exit 1; }
fi
programs=()
for t in "${targets[@]}"; do
  IFS='|' read -r fuzzer _ test <<<"$t"
  programs+=("$(basename "$fuzzer")" "$(rv_test_program "$test")")
done
cmake --build "$build" -j "${RV_CHECK_JOBS:-$(nproc)}" --target "${programs[@]}" >"$build/build.log" 2>&1 ||
  { echo "reader_fuzz: the build failed:"; grep -m20 -B2 -A8 'error' "$build/build.log" || tail -30 "$build/build.log"; exit 1; }

corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
export ASAN_OPTIONS=detect_leaks=1
export RV_SOURCE_DIR="$top"
export QT_QPA_PLATFORM=offscreen
declare -A seeded=()
for t in "${targets[@]}"; do
  IFS='|' read -r _ name test <<<"$t"
  [ -n "${seeded[$test]:-}" ] && continue
  seeded[$test]=1
  log="$build/$test.log"
  RV_FUZZ_CORPUS="$corpus" rv_run_test_file "$build" "$test" "$log" -j "${RV_CHECK_JOBS:-$(nproc)}" ||
    { echo "reader_fuzz: $test failed under the sanitizers:"; tail -40 "$log"; exit 1; }
done
for t in "${targets[@]}"; do
  IFS='|' read -r _ name _ <<<"$t"
  mkdir -p "$corpus/$name"
  if [ -z "$(ls -A "$corpus/$name")" ]; then
    echo "reader_fuzz: no seeds for $name"
    exit 1
  fi
done

# One fuzzer: its corpus grows in place; a fault leaves its input beside the log.
run() {
  local fuzzer=$1 name=$2
  local exe="$build/$fuzzer" log="$build/$(basename "$fuzzer").fuzz.log"
  local seeds
  seeds=$(ls "$corpus/$name" | wc -l)
  if "$exe" "$corpus/$name" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$build/$name-" -print_final_stats=0 >"$log" 2>&1; then
    echo "reader_fuzz: $(basename "$fuzzer"): $seeds seeds, $(grep -ao 'Done [0-9]* runs' "$log" || echo "ran ${seconds}s"), no fault"
  else
    echo "reader_fuzz: $(basename "$fuzzer") found a fault (input in $build/$name-*):"
    grep -v '^#' "$log" | tail -40
    return 1
  fi
}
export -f run
export build corpus seconds
printf '%s\n' "${targets[@]}" | cut -d'|' -f1,2 | tr '|' ' ' |
  xargs -P "$parallel" -L 1 bash -c 'run "$0" "$1"'
