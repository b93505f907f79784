// Runs one of this folder's independent Python readers (struct and zlib only)
// on bytes a test wrote, and returns what it prints with the final line break
// removed; a reader that exits with an error fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {

inline std::string RunPythonReader(const std::string& script, const std::string& args, const std::string& bytes) {
  const test::TempFolder folder("rv_py_");
  const std::string file = folder / "input.bin";
  WriteFileAtomic(file, bytes);
  const char* src = std::getenv("RV_SOURCE_DIR");
  const std::string path = src ? std::string(src) + "/core/data/tests/" + script
                               : (std::filesystem::path(__FILE__).parent_path() / script).string();
  const std::string command = "python3 " + test::ShellQuote(path) + " " + args + " " + test::ShellQuote(file);
  auto r = test::RunCommand(command);
  EXPECT_EQ(r.exitCode, 0) << command;
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  return r.output;
}

}  // namespace rv
