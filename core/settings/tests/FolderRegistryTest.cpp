/*
 * Exercises a registry whose keys are folders and whose values are small text files, both through
 * its read and write calls and by inspecting or planting the files underneath. The fixture roots
 * the store at an Admin folder in a fresh temporary folder, so tests can build paths such as
 * Admin/K/F.rgf by hand. Reads and writes act on the key opened last, so a test opens one before
 * it touches values.
 */
#include "core/settings/FolderRegistry.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// tmp is declared before reg, so reg is destroyed first, while its folder still exists.
class FolderRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The fixture does not make the Admin folder itself: tests open a key with create set to true
    // or make the folders they need.
    reg.SetRootFolder(tmp / "Admin");
  }
  TempFolder tmp;
  TNorvRegFolder reg;
};

// Only strings put their length on the second line. Integers say 4 and floats and dates say 8
// whatever the text's length: -11000 has six characters and still gets 4.
TEST_F(FolderRegistryTest, ValueFilesHoldThreeCrLfLinesPerType) {
  ASSERT_TRUE(reg.OpenKey("Settings\\ClientPrefs\\", true));
  // Backslashes come back as forward slashes, with one at the end.
  EXPECT_EQ(reg.CurrentKey(), "Settings/ClientPrefs/");
  reg.WriteString("HostName", "srv");
  reg.WriteInteger("HostPort", -11000);
  reg.WriteFloat("Ratio", 1.25);
  reg.WriteDateTime("When", EncodeDateTime(2009, 3, 5, 14, 7, 9, 0));
  reg.WriteString("Empty", "");
  const std::string key = tmp / "Admin/Settings/ClientPrefs/";
  struct Case { const char* file; const char* bytes; } cases[] = {
      {"HostName.rgf", "String\r\n3\r\nsrv\r\n"},
      {"HostPort.rgf", "Integer\r\n4\r\n-11000\r\n"},
      {"Ratio.rgf", "Float\r\n8\r\n1.25\r\n"},
      {"When.rgf", "Date\r\n8\r\n03/05/2009 14:07:09\r\n"},
      {"Empty.rgf", "String\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadWholeFile(key + c.file), c.bytes) << c.file;
    test::AddFuzzSeed("registryvalue", c.bytes);
  }
  EXPECT_EQ(reg.ReadString("HostName"), "srv");
  // Value names match in any case: hostport finds HostPort.rgf.
  EXPECT_EQ(reg.ReadInteger("hostport"), -11000);
  EXPECT_EQ(reg.ReadFloat("RATIO"), 1.25);
  EXPECT_EQ(reg.ReadDateTime("When"), EncodeDateTime(2009, 3, 5, 14, 7, 9, 0));
  EXPECT_EQ(reg.ReadString("Empty"), "");
}

// The file's identity: a replacement gives it a new one.
ino_t Inode(const std::string& file) {
  struct stat info {};
  // 0 stands for a file that cannot be examined.
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(FolderRegistryTest, AValueStoredAsWrittenIsNotReplaced) {
  ASSERT_TRUE(reg.OpenKey("Settings\\ClientPrefs\\", true));
  const std::string key = tmp / "Admin/Settings/ClientPrefs/";
  reg.WriteString("HostName", "srv");
  reg.WriteSecretString("Password", "pw");
  const ino_t host = Inode(key + "HostName.rgf"), secret = Inode(key + "Password.rgf");
  // Without this check two failed lookups would compare equal, 0 to 0, and the test would pass
  // with no file there.
  ASSERT_NE(host, 0u);
  reg.WriteString("HostName", "srv");
  reg.WriteSecretString("Password", "pw");
  EXPECT_EQ(Inode(key + "HostName.rgf"), host);
  EXPECT_EQ(Inode(key + "Password.rgf"), secret);
  // A changed value, and a secret that others can read, are written afresh.
  reg.WriteString("HostName", "other");
  EXPECT_NE(Inode(key + "HostName.rgf"), host);
  EXPECT_EQ(reg.ReadString("HostName"), "other");
  // The secret's text stays the same, so only the widened permissions can cause the rewrite that
  // follows.
  fs::permissions(key + "Password.rgf", fs::perms::group_read, fs::perm_options::add);
  reg.WriteSecretString("Password", "pw");
  EXPECT_EQ(fs::status(key + "Password.rgf").permissions() & fs::perms::group_all, fs::perms::none);
}

TEST_F(FolderRegistryTest, ReadingToleratesOtherSeparatorsAndWritersByPosition) {
  ASSERT_TRUE(reg.OpenKey("K", true));
  // Planted directly, because the class itself writes a decimal point and slashes.
  WriteFileAtomic(tmp / "Admin/K/F.rgf", "Float\r\n8\r\n8,5\r\n");
  WriteFileAtomic(tmp / "Admin/K/D.rgf", "Date\r\n8\r\n03.05.2009 14:07:09\r\n");
  EXPECT_EQ(reg.ReadFloat("F"), 8.5);
  // Month comes first whatever the separator: 03.05.2009 is 5 March, not 3 May.
  EXPECT_EQ(reg.ReadDateTime("D"), EncodeDateTime(2009, 3, 5, 14, 7, 9, 0));
}

TEST_F(FolderRegistryTest, TypesAreCheckedExceptForReadText) {
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteInteger("N", 7);
  EXPECT_EQ(reg.ReadText("N"), "7");
  try {
    reg.ReadString("N");
    // Reached only if ReadString returns instead of throwing.
    FAIL();
  } catch (const ENorvRegFolderException& e) {
    // Compared letter by letter, spacing included, so an edit to the message in the class must be
    // made here too.
    EXPECT_STREQ(e.what(), "TNorvRegFolder.ReadData: Expected DataType ofrsdString found DataType of rsdInteger");
  }
  // A missing value reads as empty without an error, so ValueExists is what tells it from a stored
  // empty string.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_FALSE(reg.ValueExists("Missing"));
  EXPECT_TRUE(reg.ValueExists("n"));
}

TEST_F(FolderRegistryTest, OpenKeyRules) {
  fs::create_directories(tmp / "Admin/Settings/Plugins");
  ASSERT_TRUE(reg.OpenKey("\\Settings\\Plugins", false));
  EXPECT_EQ(reg.CurrentKey(), "Settings/Plugins/");
  // A failed open must leave the earlier key current.
  EXPECT_FALSE(reg.OpenKey("Nope", false));
  EXPECT_EQ(reg.CurrentKey(), "Settings/Plugins/");
  ASSERT_TRUE(reg.OpenKey("settings\\PLUGINS", false));  // found ignoring case
  // The key was looked up from the root, not below the current key, and is reported as spelled on
  // disk.
  EXPECT_EQ(reg.CurrentKey(), "Settings/Plugins/");
  try {
    // A name of blanks alone counts as empty, even with create set to true.
    reg.OpenKey("  ", true);
    FAIL();
  } catch (const ENorvRegFolderException& e) {
    EXPECT_STREQ(e.what(), "TNorvRegFolder.OpenKey: Blank Key Requested.");
  }
}

TEST_F(FolderRegistryTest, NamesCannotLeaveTheRoot) {
  // The second name goes down one level and up two, so it would end one level above the root.
  for (const char* key : {"..\\Outside", "Settings\\..\\..\\x", "C:\\Windows"}) {
    EXPECT_THROW(reg.OpenKey(key, true), ENorvRegFolderException) << key;
  }
  ASSERT_TRUE(reg.OpenKey("K", true));
  // Even a/b, which would stay below the key, is refused: a value name may not hold a separator.
  for (const char* name : {"..\\x", "a/b", "../../evil"}) {
    EXPECT_THROW(reg.WriteString(name, "v"), ENorvRegFolderException) << name;
  }
  // From Admin, ..\Outside would have landed here, so a refusal must come before any folder is
  // made.
  EXPECT_FALSE(fs::exists(tmp / "Outside"));
}

TEST(FolderRegistry, OperationsNeedARootAndAnOpenKey) {
  TNorvRegFolder reg;
  try {
    reg.OpenKey("K", true);
    FAIL();
  } catch (const ENorvRegFolderException& e) {
    EXPECT_STREQ(e.what(), "TNorvRegFolder.OpenKey: No Root Folder Set.");
  }
  TempFolder tmp;
  // With the root set, the next failure can only be about the key.
  reg.SetRootFolder(tmp.path());
  try {
    reg.ReadString("x");
    FAIL();
  } catch (const ENorvRegFolderException& e) {
    EXPECT_STREQ(e.what(), "TNorvRegFolder.ReadData: No Open Key.");
  }
}

TEST_F(FolderRegistryTest, AValueWithLineBreaksIsKeptWhole) {
  ASSERT_TRUE(reg.OpenKey("K", true));
  // The size line is what lets the reader pass the inner line break: 8 + 2 + 8 = 18 characters.
  reg.WriteString("Multi", "line one\r\nline two");
  EXPECT_EQ(reg.ReadString("Multi"), "line one\r\nline two");
  // A size line that does not fit falls back to the third line alone.
  WriteFileAtomic(tmp / "Admin/K/Bad.rgf", "String\r\n999\r\nfirst\r\nsecond\r\n");
  // Only 15 characters follow the size line, far fewer than 999.
  EXPECT_EQ(reg.ReadString("Bad"), "first");
}

// The value is line 3: the file's line end after it is never part of it,
// whatever the size line says (an integer's is 4, a float's 8, and other
// writers count differently).
TEST_F(FolderRegistryTest, TheLineEndIsNeverPartOfTheValue) {
  ASSERT_TRUE(reg.OpenKey("K", true));
  // Some sizes reach into the line end: "12" with its line end is exactly 4 characters, "1.2345"
  // exactly 8. In the case with two line ends, size 5 covers abc and the first one, which belongs
  // to the value.
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"Integer\r\n4\r\n12\r\n", "12"},       {"Float\r\n8\r\n1.2345\r\n", "1.2345"},
      {"String\r\n5\r\nabc\r\n", "abc"},      {"String\r\n4\r\nabc\n", "abc"},
      {"String\r\n3\r\nabc", "abc"},            {"String\r\n5\r\nabc\r\n\r\n", "abc\r\n"},
      {"Unknown\r\n7\r\nhello\r\n", "hello"}, {"String\r\n0\r\n\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFileAtomic(tmp / "Admin/K/V.rgf", c.file);
    EXPECT_EQ(reg.ReadText("V"), c.text);
  }
  reg.WriteInteger("N", 12);
  EXPECT_EQ(reg.ReadText("N"), "12");
  EXPECT_EQ(reg.ReadInteger("N"), 12);
  reg.WriteFloat("F", 1.2345);
  EXPECT_EQ(reg.ReadText("F"), "1.2345");
}

TEST_F(FolderRegistryTest, KeyNamesListSubKeys) {
  ASSERT_TRUE(reg.OpenKey("Settings\\A", true));
  ASSERT_TRUE(reg.OpenKey("Settings\\B", true));
  // Settings\B is still current, so the parent has to be opened again before its subkeys are
  // listed.
  ASSERT_TRUE(reg.OpenKey("Settings", false));
  std::vector<std::string> names;
  reg.GetKeyNames(names);
  // Folder listings come in no fixed order.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  // Only the last path component is compared, so names with or without a leading folder pass.
  EXPECT_EQ(fs::path(names[0]).filename(), "A");
  EXPECT_EQ(fs::path(names[1]).filename(), "B");
}

}  // namespace
}  // namespace rv
