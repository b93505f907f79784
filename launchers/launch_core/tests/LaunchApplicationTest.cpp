// The process list, and which process names name a program: ignoring case,
// and by the kernel's 15-character short name that another user's processes
// show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "launchers/launch_core/LaunchApplication.h"

namespace rv {
namespace {

TEST(LaunchApplicationTest, SameExeNameIgnoresCaseAndTakesTheShortName) {
  struct TCase {
    const char* wanted;
    const char* process;
    bool same;
  } const cases[] = {
      {"/opt/r/Programs/RVClient", "RVClient", true},
      {"RVClient", "rvclient", true},
      {" RVClient ", "RVClient", true},
      {"RVClient", "RVClient2", false},
      {"RVClient2", "RVClient", false},
      {"RVEnterpriseServer", "RVEnterpriseSer", true},   // its first 15 characters
      {"RVEnterpriseServer", "RVEnterpriseSe", false},   // fewer is another name
      {"RVEnterpriseServer", "RVEnterpriseServ", false},
      {"RVEnterpriseSer", "RVEnterpriseSer", true},
      {"RVEnterpriseSe", "RVEnterpriseSer", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(SameExeName(c.wanted, c.process), c.same) << c.wanted << " / " << c.process;
}

TEST(LaunchApplicationTest, ProcessListHoldsThisProgramByNameAndByPath) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string name = std::filesystem::path(self).filename().string();
  for (const bool fullPaths : {false, true}) {
    std::vector<std::string> lines;
    GetProcessList(lines, fullPaths);
    const std::string wanted = fullPaths ? self : name;
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
  }
}

}  // namespace
}  // namespace rv
