// libFuzzer target: the "QCMP" block reader (stored and deflated bodies,
// their announced sizes) and the bounded inflater under it.
#include <cstdint>
#include <string>

#include "core/codec/QuickCompress.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  test::ReadFuzzInput([&] {
    TMemoryStream in(bytes), out;
    if (!IsQuickCompressed(in)) return;
    QuickDecompressStream(in, out);
  });
  test::ReadFuzzInput([&] {
    TMemoryStream in(bytes), out;
    QuickDecompressStream(in, out);
  });
  return 0;
}
