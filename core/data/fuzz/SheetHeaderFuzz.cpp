// libFuzzer target: the sheet header readers: the binary record, and the
// header of a sheet file in each of its forms (legacy form file, plain XML,
// compressed sheet stream), read from a file as the sheet list reads it.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/data/QuoteInfo.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  test::ReadFuzzInput([&] {
    TRVQuoteInfo header;
    TMemoryStream in(bytes);
    header.ReadFromStream(in);
  });
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("rv_header_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  const std::string file = (folder / "Sheet.rvx").string();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  test::ReadFuzzInput([&] {
    TRVQuoteInfo header;
    header.LoadFromFile(file);
  });
  return 0;
}
