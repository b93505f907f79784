// The command line's log-on: both values are read as switches are, and the
// password does not stay readable in the process's arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/CommandLineLogon.h"

namespace rv {
namespace {

TEST(CommandLineLogonTest, ThePasswordIsReadOnceAndOverwritten) {
  std::vector<std::string> texts = {"RVClient", "--root", "/x", "--user=pat", "--password=s3cret", "--username=no"};
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  const TCommandLineLogon logon = TakeCommandLineLogon(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(logon.Given());
  EXPECT_EQ(logon.User, "pat");
  EXPECT_EQ(logon.Password, "s3cret");
  EXPECT_STREQ(argv[4], "--password=******");
  EXPECT_STREQ(argv[3], "--user=pat");
  EXPECT_TRUE(IsCommandLineLogonArgument("--password=x"));
  EXPECT_FALSE(IsCommandLineLogonArgument("--username=no"));
  EXPECT_FALSE(TakeCommandLineLogon(4, argv.data()).Given());  // no password among the first four
}

}  // namespace
}  // namespace rv
