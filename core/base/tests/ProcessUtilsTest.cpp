/*
 * Runs the process, timer, trace, resource and shortcut helpers against the live Linux system
 * instead of mocks. The expected values come from /proc, from a forked child and from a copy of
 * the running test binary, so the tests need a mounted /proc and, for resources, the objcopy tool.
 * Trace output is caught by a capture object that lives as long as its test.
 */
#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/ProcessUtils.h"
#include "core/base/SystemFolders.h"
#include "platform/win/TraceSink.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rv {
namespace {

namespace fs = std::filesystem;

TEST(Processes, TheRunningProgramIsListed) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> processes;
  Norv_ListProcesses(processes);
  EXPECT_NE(std::find(processes.begin(), processes.end(), fs::path(self).filename().string()),
            processes.end());
  std::vector<std::string> modules;
  EXPECT_EQ(Norv_ListModules(modules), 0);
  ASSERT_FALSE(modules.empty());
  EXPECT_EQ(modules.front(), self);
  EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                          [](const std::string& m) { return m.find("libc.so") != std::string::npos; }));
}

TEST(Processes, AnEndedProcessIsNotListed) {
  // A child that ends under a name of its own and is not waited for yet.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_NAME, "rv-ended-child");
    ::_exit(0);
  }
  // In /proc stat the state letter follows the name in parentheses, so ") Z" marks a child that
  // has ended but is not yet reaped. The loop polls for it at most 500 times, 2 ms apart.
  const std::string stat = "/proc/" + std::to_string(child) + "/stat";
  std::string line;
  for (int i = 0; i < 500 && line.find(") Z") == std::string::npos; ++i) {
    ::usleep(2000);
    std::ifstream in(stat);
    std::getline(in, line);
  }
  // Proves the child really took this name before it ended. Without it, the search below would
  // also find nothing if the renaming had failed.
  ASSERT_NE(line.find("rv-ended-child"), std::string::npos);
  ASSERT_NE(line.find(") Z"), std::string::npos) << line;
  std::vector<std::string> processes;
  Norv_ListProcesses(processes);
  EXPECT_EQ(std::find(processes.begin(), processes.end(), "rv-ended-child"), processes.end());
  ::waitpid(child, nullptr, 0);
}

TEST(Processes, CounterMeasuresElapsedTime) {
  EXPECT_EQ(Norv_PerfFrequency(), 1000000000);
  const std::int64_t start = Norv_PerfCounter();
  ::usleep(20000);
  // An end of 0 measures up to the present moment. The lower bound sits just under the 20 ms
  // sleep, and the upper one leaves room for a busy machine.
  const double ms = Norv_PerfElapsedMs(start, 0);
  EXPECT_GE(ms, 19.0);
  EXPECT_LT(ms, 5000.0);
  // At 1000000000 ticks a second, 3001000 - 1000 = 3000000 ticks, which is 3 ms.
  EXPECT_DOUBLE_EQ(Norv_PerfElapsedMs(1000, 3001000), 3.0);
}

TEST(DebugTrace, LinesReachTheSinkOnlyWhenEnabled) {
  std::vector<std::string> lines;
  TTraceCapture capture([&](std::string_view l) { lines.emplace_back(l); });
  Norv_DebugStr("plain");
  Norv_DebugStr("hidden", false);
  Norv_DebugFmt(true, "%s=%d", "count", 42);
  Norv_DebugFmt(false, "%s", "hidden");
  Norv_DebugInt(-9000000000LL);
  Norv_DebugFloat(0.1);
  Norv_DebugFloat(1e21);
  EXPECT_EQ(lines, (std::vector<std::string>{"plain", "count=42", "-9000000000", "0.1", "1e+21"}));
}

TEST(Resources, SectionsOfAModuleFileAreItsResources) {
  if (std::system("command -v objcopy >/dev/null 2>&1") != 0) GTEST_SKIP() << "objcopy not installed";
  const std::string dir = Norv_CreateTempFolder(Norv_GetTempDir(), "rvres-");
  const std::string payload = dir + "gpc.csv";
  // The temporary stream closes at the end of this statement, so the payload is on disk before
  // objcopy reads it.
  std::ofstream(payload, std::ios::binary) << "Code;Name\n1;Food\n";
  const std::string module = dir + "libGDSN.so";
  fs::copy_file(fs::read_symlink("/proc/self/exe"), module);
  // The section name carries the type and then the name, both in upper case; the lookup below
  // passes them in lower case and still finds it.
  const std::string cmd = "objcopy --add-section rvres.CSVD.GPC=" + payload + " " + module;
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  TMemoryStream stream(std::string("previous content"));
  stream.SetPosition(2);
  EXPECT_EQ(Norv_LoadResourceToStream(module, "gpc", "csvd", stream), 0);
  EXPECT_EQ(stream.Bytes(), "Code;Name\n1;Food\n");
  // Loading replaces the old bytes but leaves the position at 2, so a caller that wants the text
  // from its start must rewind.
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_EQ(Norv_LoadResourceToStream(module, "ISO3166", "CSVD", stream), -2);
  EXPECT_EQ(Norv_LoadResourceToStream(dir + "missing.so", "GPC", "CSVD", stream), -3);
  Norv_DeleteFolder(dir);
}

TEST(Shortcuts, OnlyTheShortcutsOwnNameIsKnown) {
  const TNorvLinkInfo info = Norv_ReadShortcut("/home/u/Desktop/Ravlen.lnk");
  EXPECT_EQ(info.FileName, "/home/u/Desktop/Ravlen.lnk");
  EXPECT_EQ(info.Path, "");
  EXPECT_EQ(info.Arguments, "");
}

}  // namespace
}  // namespace rv
