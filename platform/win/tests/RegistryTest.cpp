/*
 * Checks TRegistry, which keeps registry keys and typed values in a file, and RegistryFileName,
 * which picks that file from the environment. Tests usually write through one object and read
 * through another on the same file, so a result has to come from disk.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace rv {
namespace {

class RegistryTest : public ::testing::Test {
protected:
  test::TempFolder folder{"rvreg."};
  // Nothing here creates the folder "sub"; the first write has to make it along with the file.
  const std::string dir = folder.path(), file = dir + "/sub/registry.ini";
};

TEST_F(RegistryTest, ValuesRoundTripByTypeAndIgnoreCase) {
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE, file);
  EXPECT_FALSE(reg.OpenKey("Software\\Norvane\\Ravlen Enterprise\\", false));
  ASSERT_TRUE(reg.OpenKey("Software\\Norvane\\Ravlen Enterprise\\", true));
  reg.WriteString("RootDir", "/srv/ravlen/");
  reg.WriteInteger("Count", -5);
  reg.WriteBool("MultipleInstalls", true);
  // The length is given because the data starts with a zero byte, which would otherwise end the
  // string at once.
  reg.WriteBinaryData("Blob", std::string("\x00\xFF\x10", 3));

  TRegistry other(TRegRoot::HKEY_LOCAL_MACHINE, file);
  ASSERT_TRUE(other.OpenKeyReadOnly("software\\NORVANE\\ravlen enterprise"));
  EXPECT_EQ(other.ReadString("rootdir"), "/srv/ravlen/");
  EXPECT_EQ(other.ReadInteger("COUNT"), -5);
  EXPECT_TRUE(other.ReadBool("MultipleInstalls"));
  EXPECT_EQ(other.ReadBinaryData("Blob"), std::string("\x00\xFF\x10", 3));
  EXPECT_EQ(other.GetDataType("Count"), TRegDataType::rdInteger);
  EXPECT_EQ(other.GetValueNames().size(), 4u);
  // A wrong type and a missing value both throw for an integer, while a missing string reads as
  // empty.
  EXPECT_THROW(other.ReadInteger("RootDir"), ERegistryException);
  EXPECT_THROW(other.ReadInteger("Missing"), ERegistryException);
  EXPECT_EQ(other.ReadString("Missing"), "");
  // The key was opened with OpenKeyReadOnly, so even a valid write is refused.
  EXPECT_THROW(other.WriteString("x", "y"), ERegistryException);

  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(RegistryTest, HivesAreSeparateAndKeysNest) {
  TRegistry lm(TRegRoot::HKEY_LOCAL_MACHINE, file);
  ASSERT_TRUE(lm.OpenKey("Software\\A\\B", true));
  lm.WriteString("V", "1");
  TRegistry cu(TRegRoot::HKEY_CURRENT_USER, file);
  EXPECT_FALSE(cu.KeyExists("Software\\A"));
  EXPECT_TRUE(lm.KeyExists("\\Software\\A"));
  // A leading backslash starts from the root of the hive whatever key is open.
  ASSERT_TRUE(lm.OpenKey("\\Software", false));
  EXPECT_EQ(lm.GetKeyNames(), std::vector<std::string>{"A"});
  ASSERT_TRUE(lm.OpenKey("A", false));  // relative to the open key
  EXPECT_EQ(lm.CurrentPath(), "Software\\A");
  // Deleting a key takes its subkeys with it, so B is gone too.
  EXPECT_TRUE(lm.DeleteKey("\\Software\\A"));
  EXPECT_FALSE(lm.KeyExists("\\Software\\A\\B"));
}

TEST_F(RegistryTest, TheFileComesFromTheEnvironment) {
  ::setenv("RAVLEN_REGISTRY", file.c_str(), 1);
  EXPECT_EQ(RegistryFileName(), file);
  ::unsetenv("RAVLEN_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(RegistryFileName(), dir + "/ravlen/registry.ini");
}

TEST_F(RegistryTest, ValuesThatWouldBreakTheFileAreRefused) {
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE, file);
  ASSERT_TRUE(reg.OpenKey("K", true));
  EXPECT_THROW(reg.WriteString("Multi", "a\nb"), ERegistryException);
  EXPECT_THROW(reg.WriteString("a=b", "x"), ERegistryException);
  // The refused write must not leave the value in memory either.
  EXPECT_FALSE(reg.ValueExists("Multi"));
}

}  // namespace
}  // namespace rv
