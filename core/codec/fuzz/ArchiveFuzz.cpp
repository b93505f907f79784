// libFuzzer target: the archive reader: the directory of an archive held
// in memory, then each entry extracted (with and without a password) into
// a private folder, which the path guard must keep every name inside.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/codec/RVCompression.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;
namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("rv_archive_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path out = Folder() / "out";
  test::ReadFuzzInput([&] {
    TRVCompression archive;
    archive.OpenFile("", data, size, kArchiveRead);
    for (int i = 0; i < archive.FileCount() && i < 16; ++i) {
      test::ReadFuzzInput([&] { archive.DecompressFile(archive.GetFileHeader(i), out.string(), kExtractCreateFolders, ""); });
      test::ReadFuzzInput([&] { archive.DecompressFile(archive.GetFileHeader(i), out.string(), kExtractCreateFolders | kExtractSubFolders, "secret"); });
    }
    archive.CloseFile();
  });
  std::error_code ec;
  fs::remove_all(out, ec);
  return 0;
}
