// Runs the independent Python reader of record_streams.py on bytes a test
// wrote and returns its JSON line (empty, with a test failure, when the
// reader refuses the bytes).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/stream/Stream.h"

namespace rv {

inline std::string DecodeRecordWithPython(const std::string& kind, const std::string& bytes) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("rv_records_" + std::to_string(::getpid()) + "_" + kind);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "record.bin").string();
  WriteFileAtomic(file, bytes);
  const char* src = std::getenv("RV_SOURCE_DIR");
  const std::string script = src ? std::string(src) + "/core/data/tests/record_streams.py"
                                 : (std::filesystem::path(__FILE__).parent_path() / "record_streams.py").string();
  const std::string command = "python3 '" + script + "' " + kind + " '" + file + "'";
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
