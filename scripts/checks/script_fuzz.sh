#!/usr/bin/env bash
# A short libFuzzer run of the Basic script parser and compiler, with
# AddressSanitizer, seeded from the sample programs in
# platform/script/tests/programs.  Fails on any crash, hang or leak.
set -euo pipefail
top=${RV_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
out="$top/build-checks/script-fuzz"
mkdir -p "$out/corpus"
cxx=${RV_FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "script_fuzz: $cxx not found"
  exit 1
fi
sources=("$top"/platform/script/*.cpp "$top"/platform/text/*.cpp "$top"/platform/script/fuzz/ParserFuzz.cpp)
# Rebuild only when a source is newer than the fuzzer.
if [ ! -x "$out/parser_fuzz" ] || [ -n "$(find "${sources[@]}" "$top"/platform/script/*.h "$top"/platform/text/*.h -newer "$out/parser_fuzz" 2>/dev/null)" ]; then
  echo "script_fuzz: building"
  flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$top")
  mkdir -p "$out/obj"
  rm -f "$out"/obj/*.o
  # One compiler per source, in parallel; then one link.
  printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} sh -c \
    '"$0" "$@" -c "{}" -o "'"$out"'/obj/$(basename "{}" .cpp).o"' "$cxx" "${flags[@]}"
  "$cxx" "${flags[@]}" "$out"/obj/*.o -o "$out/parser_fuzz"
fi
seconds=${RV_FUZZ_SECONDS:-35}
echo "script_fuzz: running for ${seconds}s"
# New inputs go to the build folder's corpus; the seeds are only read.
"$out/parser_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" "$top/platform/script/tests/programs" 2>"$out/fuzz.log" || {
  tail -40 "$out/fuzz.log"
  echo "script_fuzz: the fuzzer found a fault; the input is in $out"
  exit 1
}
grep -E 'stat::number_of_executed_units|cov:' "$out/fuzz.log" | tail -2
echo "script_fuzz: no fault found"
