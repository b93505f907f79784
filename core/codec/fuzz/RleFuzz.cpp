// libFuzzer target: the "SPIS" run-length stream reader (header, method,
// sizes, checksum, the packed body).
#include <cstdint>
#include <string>

#include "core/codec/NorvRLE.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::ReadFuzzInput([&] {
    TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size)), out;
    TNorvRLE().ExpandStream(out, in);
  });
  return 0;
}
