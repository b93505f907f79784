#!/usr/bin/env bash
# Short libFuzzer run of the XML reader, the DOM block loader and the
# reader of component text and its XML form.
# Builds the XML layer and the layers below it (core/xml/fuzz/CMakeLists.txt,
# nothing else of the tree) with clang-14 and the address and
# undefined-behaviour sanitizers into build-checks/xml-fuzz, runs the XML
# tests there (so they also run under the sanitizers) to seed the corpora
# with the documents and blocks they write, then fuzzes each target for a
# few seconds.  Fails on any crash, sanitizer report or unexpected
# exception.
set -euo pipefail
top=${RV_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$top/scripts/checks/lib/test_files.sh"
build="$top/build-checks/xml-fuzz"
seconds=${RV_XML_FUZZ_SECONDS:-10}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"

if [ ! -f "$build/build.ninja" ] || ! grep -q RavlenXmlFuzz "$build/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$build"
  cmake -S "$top/core/xml/fuzz" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
fi
tests=(core_xml_XmlWriterTest core_xml_XmlReaderTest core_xml_XmlDomTest core_xml_ComponentTest core_xml_NodeArenaTest core_xml_TreeNodeTest)
cmake --build "$build" -j "$(nproc)" --target core_xml_ReaderFuzz core_xml_DomBlockFuzz core_xml_ComponentFuzz core_xml_tests >"$build/build.log" 2>&1 ||
  { echo "xml_fuzz: the build failed:"; tail -30 "$build/build.log"; exit 1; }

corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus/reader" "$corpus/block" "$corpus/component"
export ASAN_OPTIONS=detect_leaks=1
for t in "${tests[@]}"; do
  RV_XML_CORPUS="$corpus/reader" RV_XML_BLOCK_CORPUS="$corpus/block" \
    rv_run_test_file "$build" "$t" "$build/$t.log" -j "$(nproc)" ||
    { echo "xml_fuzz: $t failed under the sanitizers:"; tail -40 "$build/$t.log"; exit 1; }
done
echo "xml_fuzz: seeded $(ls "$corpus/reader" | wc -l) documents and $(ls "$corpus/block" | wc -l) blocks"

dict="$top/core/xml/fuzz/xml.dict"
run() {
  local target=$1 dir=$2
  if ! "$build/core/xml/$target" "$dir" -dict="$dict" -max_total_time="$seconds" -max_len=4096 \
      -rss_limit_mb=1024 -timeout=10 -print_final_stats=0 >"$build/$target.log" 2>&1; then
    echo "xml_fuzz: $target found a fault:"
    grep -v '^#' "$build/$target.log" | tail -40
    exit 1
  fi
  echo "xml_fuzz: $target: $(grep -o 'Done [0-9]* runs' "$build/$target.log" || echo "ran ${seconds}s"), no fault"
}
cp "$corpus/reader/"* "$corpus/component/"
printf 'object c: TFuzzControl\r\n  Count = 3\r\n  Caption = '"'"'a'"'"'#13'"'"'b'"'"'\r\n  Lines.Strings = (\r\n    '"'"'x'"'"')\r\n  Sub.Data = {\r\n    0A}\r\nend\r\n' >"$corpus/component/text"
run core_xml_ReaderFuzz "$corpus/reader"
run core_xml_DomBlockFuzz "$corpus/block"
run core_xml_ComponentFuzz "$corpus/component"
