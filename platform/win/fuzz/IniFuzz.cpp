// libFuzzer target: the INI reader.  Whatever it reads must write out and
// read back to the same sections, keys and values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/IniFile.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::ReadFuzzInput([&] {
    const TIniData first = TIniData::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = first.Serialize();
    const TIniData second = TIniData::Parse(text);
    if (second.Serialize() != text) std::abort();
    for (const std::string& section : first.SectionNames()) {
      for (const std::string& key : first.KeyNames(section)) {
        const std::string* a = first.Find(section, key);
        const std::string* b = second.Find(section, key);
        if (!a || !b || *a != *b) std::abort();
      }
    }
  });
  return 0;
}
