// Runs one of this folder's independent Python readers (struct and zlib only)
// on bytes a test wrote, and returns what it prints with the final line break
// removed; a reader that exits with an error fails the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/stream/Stream.h"

namespace rv {

inline std::string RunPythonReader(const std::string& script, const std::string& args, const std::string& bytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("rv_py_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "input.bin").string();
  WriteFileAtomic(file, bytes);
  const char* src = std::getenv("RV_SOURCE_DIR");
  const std::string path = src ? std::string(src) + "/core/data/tests/" + script
                               : (std::filesystem::path(__FILE__).parent_path() / script).string();
  const std::string command = "python3 '" + path + "' " + args + " '" + file + "'";
  std::string output;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << command;
  }
  std::filesystem::remove_all(dir);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

}  // namespace rv
