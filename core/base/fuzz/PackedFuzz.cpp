// libFuzzer target: the packed and word-length readers (packed strings and
// lists, word strings and lists, word-or-long counts, packed floats).  The
// first byte picks the reader; it reads until the stream is used up.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/PackedFloat.h"
#include "core/base/PackedStrings.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TMemoryStream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  test::ReadFuzzInput([&] {
    std::vector<std::string> list;
    while (in.Remaining() > 0) {
      switch (data[0] % 6) {
        case 0: Norv_ReadPackedStr(in); break;
        case 1: Norv_ReadPackedStrings(list, in); break;
        case 2: Norv_ReadWordStr(in); break;
        case 3: Norv_ReadWordStrings(in, list); break;
        case 4: Norv_ReadWordOrLong(in); break;
        default: UnpackFloat(ReadPackedFloat(in)); break;
      }
    }
  });
  return 0;
}
