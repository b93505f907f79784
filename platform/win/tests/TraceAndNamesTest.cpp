/*
 * Checks the mapping of Windows program names to Linux ones, and that TTraceCapture hands over
 * each traced line whole while it exists.
 */
#include "platform/win/ProgramNames.h"
#include "platform/win/TraceSink.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace rv {
namespace {

TEST(ProgramNames, WindowsNamesMapToLinuxNames) {
  // A library gains "lib" after the last slash or backslash, but the pattern "*.dll" does not. A
  // bare ".exe" has no name before it and stays as it is.
  const struct {
    const char* windows;
    const char* linux;
  } cases[] = {
      {"RVClient.exe", "RVClient"},
      {"rvclient.EXE", "rvclient"},
      {"RVSystem.dll", "libRVSystem.so"},
      {"bin/RVSystem.dll", "bin/libRVSystem.so"},
      {"bin\\RVSystem.dll", "bin\\libRVSystem.so"},
      {"*.dll", "*.so"},
      {"XmlFeed.rtp", "XmlFeed.rtp"},
      {"*.rtp", "*.rtp"},
      {"RV_Server.chm", "RV_Server.html"},
      {"Programs/RV_Manual.CHM", "Programs/RV_Manual.html"},
      {"RVUsers.bin", "RVUsers.bin"},
      {".exe", ".exe"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LinuxProgramName(c.windows), c.linux) << c.windows;
}

TEST(TraceSink, CaptureReceivesWholeLinesFromManyThreads) {
  std::vector<std::string> lines;
  {
    // The callback appends to a plain vector without a lock, so the sink has to call it for one
    // line at a time.
    TTraceCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < 100; ++i) TraceWrite("thread " + std::to_string(t) + " line");
      });
    // All writers must end before the capture goes out of scope, or lines would miss it.
    for (auto& th : threads) th.join();
  }
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& l : lines) EXPECT_EQ(l.substr(0, 7), "thread ");
  // The capture ended: nothing more arrives.
  TraceWrite("to stderr");
  EXPECT_EQ(lines.size(), 400u);
}

}  // namespace
}  // namespace rv
