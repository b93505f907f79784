// libFuzzer target: the users list stream, plain (the users file) and
// compressed (as it travels); a list that loads must save and load again.
#include <cstdint>
#include <string>

#include "engine/users/UserDefs.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const bool compressed : {false, true}) {
    test::ReadFuzzInput([&] {
      TRVUserDefList list;
      TMemoryStream in(bytes);
      list.LoadFromStream(in, compressed);
      TMemoryStream out;
      list.SaveToStream(out, true, 5, false, true);
      out.SetPosition(0);
      TRVUserDefList again;
      again.LoadFromStream(out, false);
    });
  }
  return 0;
}
