// libFuzzer target: the folder registry's value files, read as every type.
// A value read as text never carries the file's line end.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings/FolderRegistry.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = [] {
    fs::path f = fs::temp_directory_path() / ("rv_registry_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(f / "K");
    return f;
  }();
  std::ofstream(root / "K" / "V.rgf", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  TNorvRegFolder reg;
  reg.SetRootFolder(root.string());
  if (!reg.OpenKey("K", false)) std::abort();
  test::ReadFuzzInput([&] {
    const std::string text = reg.ReadText("V");
    const std::string whole(reinterpret_cast<const char*>(data), size);
    // Only a string's value may span lines; any other ends at its line
    // end, which is never part of it.
    if (!whole.starts_with("String") && text.find('\n') != std::string::npos) std::abort();
  });
  test::ReadFuzzInput([&] { reg.ReadString("V"); });
  test::ReadFuzzInput([&] { reg.ReadInteger("V"); });
  test::ReadFuzzInput([&] { reg.ReadFloat("V"); });
  test::ReadFuzzInput([&] { reg.ReadDateTime("V"); });
  return 0;
}
