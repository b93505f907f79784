// Helpers shared by the codec tests: a temporary folder per test and the
// outside tools (python3, openssl) that check our bytes independently.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::testing {

// A file of this tests folder: below RV_SOURCE_DIR when the run sets it
// (a compiler cache may make __FILE__ relative to the build folder).
inline std::string TestsFile(const std::string& name) {
  if (const char* top = std::getenv("RV_SOURCE_DIR"))
    return (std::filesystem::path(top) / "core/codec/tests" / name).string();
  return (std::filesystem::path(__FILE__).parent_path() / name).string();
}

// A fresh folder under the temporary folder, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
  std::string Path(const std::string& relative) const { return folder_ / relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    WriteFileAtomic(Path(relative), bytes);
  }
  std::string Read(const std::string& relative) const { return ReadWholeFile(Path(relative)); }

  test::TempFolder folder_{"rvcodec"};
  const std::string dir_ = folder_.path();
};

}  // namespace rv::testing
