// libFuzzer target: the packed and word-length readers (packed strings and
// lists, word strings and lists, word-or-long counts, packed floats).  The
// first byte picks the reader; it reads until the stream is used up or a
// read fails.  Every input is read twice, through a memory stream, whose
// read window the readers take in place, and through a stream without a
// window, which they read byte by byte: both must give the same values,
// positions and errors, or the run ends as a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/base/PackedFloat.h"
#include "core/base/PackedStrings.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"
#include "testsupport/NoWindowStream.h"

using namespace rv;

namespace {

std::string ReadOne(std::uint8_t reader, TStream& in) {
  std::vector<std::string> list;
  std::string value;
  switch (reader % 6) {
    case 0: return Norv_ReadPackedStr(in);
    case 1:
      Norv_ReadPackedStrings(list, in);
      for (const std::string& s : list) value += std::to_string(s.size()) + ":" + s;
      return value;
    case 2: return Norv_ReadWordStr(in);
    case 3:
      Norv_ReadWordStrings(in, list);
      for (const std::string& s : list) value += std::to_string(s.size()) + ":" + s;
      return value;
    case 4: return std::to_string(Norv_ReadWordOrLong(in));
    default: {
      // The exact bits of the number, and the count a length would take.
      const TRVPackedFloat packed = ReadPackedFloat(in);
      char text[80];
      std::snprintf(text, sizeof text, "%a %lld", UnpackFloat(packed), static_cast<long long>(UnpackCount(packed)));
      return text;
    }
  }
}

std::string At(TStream& in) { return " @" + std::to_string(in.Position()); }

// What each read gave with the stream's position after it; the error that
// ended the reading, with the position, as the last entry.  An error that
// is no reading error passes out of ReadFuzzInput as a fault.
std::vector<std::string> ReadAll(std::uint8_t reader, TStream& in) {
  std::vector<std::string> trace;
  test::ReadFuzzInput([&] {
    try {
      while (in.Remaining() > 0) trace.push_back(ReadOne(reader, in) + At(in));
    } catch (const std::exception& e) {
      trace.push_back(std::string("error ") + typeid(e).name() + ": " + e.what() + At(in));
      throw;
    }
  });
  return trace;
}

[[noreturn]] void Differ(const std::vector<std::string>& windowed, const std::vector<std::string>& plain) {
  const std::size_t n = windowed.size() > plain.size() ? windowed.size() : plain.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string a = i < windowed.size() ? windowed[i] : "(none)", b = i < plain.size() ? plain[i] : "(none)";
    if (a != b) {
      std::fprintf(stderr, "read %zu differs:\n  with a window: %s\n  without:       %s\n", i, a.c_str(), b.c_str());
      break;
    }
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  TMemoryStream windowed(bytes);
  test::TNoWindowStream plain(bytes);
  const std::vector<std::string> a = ReadAll(data[0], windowed), b = ReadAll(data[0], plain);
  if (a != b) Differ(a, b);
  return 0;
}
