// Helpers shared by the codec tests: a temporary folder per test and the
// outside tools (python3, openssl) that check our bytes independently.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/stream/Stream.h"

namespace rv::testing {

struct TCommandResult {
  int exitCode;
  std::string output;
};

// Runs a shell command and collects its standard output.
inline TCommandResult RunCommand(const std::string& command) {
  TCommandResult r{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file of this tests folder (the sources are compiled with full paths).
inline std::string TestsFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / name).string();
}

// A fresh folder under the temporary folder, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rvcodecXXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // Read-only files and folders made by a test must not stop the clean-up.
    for (auto& p : std::filesystem::recursive_directory_iterator(dir_, ec))
      std::filesystem::permissions(p.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    WriteFileAtomic(Path(relative), bytes);
  }
  std::string Read(const std::string& relative) const { return ReadWholeFile(Path(relative)); }

  std::string dir_;
};

// Shell-quotes one argument.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace rv::testing
