/*
 * Checks how preferences find their root folder, load and save their values, and expand system
 * paths. Environment variables point the registry and the data folder into the test's temporary
 * folder. Register writes the product's registry key, from which InitRVPrefs takes the root; it
 * then fills the shared RVPrefs object from the value files below that root's Admin folder. Other
 * tests build TRVPrefs themselves or call the lookup functions directly.
 */
#include "core/settings/Prefs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/FolderRegistry.h"
#include "platform/text/PathGuard.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// Points the registry store at a file in the test's folder.
class PrefsTest : public ::testing::Test {
protected:
  // Runs before each test body, so the variables are in place before a registry object is made.
  void SetUp() override {
    ::setenv("RAVLEN_REGISTRY", (tmp / "registry.ini").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
  }
  void TearDown() override {
    // The shared preferences outlive a test body; left in place, they would break a later test
    // that expects RVPrefs() to be null.
    FreeRVPrefs();
    ::unsetenv("RAVLEN_REGISTRY");
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  void Register(const std::vector<std::pair<std::string, std::string>>& strings, bool multiple = false) {
    TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Norvane\\Ravlen Enterprise", true));
    for (const auto& [k, v] : strings) reg.WriteString(k, v);
    if (multiple) reg.WriteBool("MultipleInstalls", true);
  }
  TempFolder tmp;
};

TEST_F(PrefsTest, DefaultsWithoutValueFiles) {
  TRVPrefs p;
  // With no root given, the folders fall below XDG_DATA_HOME.
  EXPECT_EQ(p.Dirs.RootDir(), tmp / "data/ravlen/RavlenServer/");
  EXPECT_EQ(p.Dirs.GetSettingsDir(), tmp / "data/ravlen/RavlenServer/Admin/Settings/");
  EXPECT_EQ(p.Dirs.GetFormsDir(), tmp / "data/ravlen/RavlenServer/System/Forms/");
  EXPECT_EQ(p.ServerPrefs.ServerPort, 11000);
  EXPECT_EQ(p.ClientPrefs.SideBarWidth, 290);
  // The name passed to the constructor can change a default: 400 here against 290 without one.
  EXPECT_EQ(TRVPrefs("Brenwick").ClientPrefs.SideBarWidth, 400);
  EXPECT_EQ(p.ClientPrefs.BackupCount, 3);
  EXPECT_EQ(p.ClientPrefs.MaxRowsPerChunk, 500);
  EXPECT_EQ(p.GetRegistryKey(), "Software\\Norvane\\Ravlen Enterprise\\");
  EXPECT_EQ(p.ClientPrefs.GetFolderKey(), "Settings\\ClientPrefs\\");
}

TEST_F(PrefsTest, NoRegisteredRootMeansNoPreferences) {
  // An empty result is also what a successful load returns, so a null RVPrefs() is what shows that
  // nothing was loaded.
  EXPECT_EQ(InitRVPrefs(), "");
  EXPECT_EQ(RVPrefs(), nullptr);
  // With no root to put in its place, the path comes back untouched.
  EXPECT_EQ(ExpandRVSystemPath("RVSYSTEM\\Admin\\x.txt"), "RVSYSTEM\\Admin\\x.txt");
}

TEST_F(PrefsTest, LoadsFromTheRegisteredRootsFolderRegistry) {
  const std::string root = tmp / "root/";
  Register({{"RootDir", root}});
  // Plants the values where InitRVPrefs will look: below Admin in the registered root.
  TNorvRegFolder reg;
  reg.SetRootFolder(root + "Admin");
  ASSERT_TRUE(reg.OpenKey("Settings\\Directories", true));
  reg.WriteString("RootDir", "D:\\Ravlen\\Server");  // stored with Windows separators
  ASSERT_TRUE(reg.OpenKey("Settings\\ClientPrefs", true));
  reg.WriteInteger("BackupCount", 500);
  reg.WriteString("CommunicationMode", "cmRemote");
  ASSERT_TRUE(reg.OpenKey("Settings\\ServerPrefs", true));
  reg.WriteInteger("ServerPort", 12000);

  ASSERT_EQ(InitRVPrefs(), "");
  ASSERT_NE(RVPrefs(), nullptr);
  // The stored RootDir wins over the registered root that led to it, and gets forward slashes and
  // a closing one.
  EXPECT_EQ(RVPrefs()->Dirs.RootDir(), "D:/Ravlen/Server/");
  EXPECT_EQ(RVPrefs()->Dirs.DatabaseDir(), "D:/Ravlen/Server/Databases/");
  // 500 was stored; loading caps it at 100.
  EXPECT_EQ(RVPrefs()->ClientPrefs.BackupCount, 100);
  EXPECT_EQ(RVPrefs()->ClientPrefs.CommunicationMode, cmRemote);
  EXPECT_EQ(RVPrefs()->ServerPrefs.ServerPort, 12000);
  // This reads the stored text as it stands, without the conversion seen in RootDir().
  EXPECT_EQ(RVPrefs()->ReadFolderValue("Directories.RootDir"), "D:\\Ravlen\\Server");
}

// Saving writes out SystemDir as r1/System/, so after a load it is a value of its own and no
// longer follows a change of root to r2.
TEST_F(PrefsTest, SavingFixesTheDerivedFolders) {
  TRVPrefs p;
  p.SetFolderRoot(tmp / "Admin");
  p.SetUseRegistry(false);
  p.Dirs.SetRootDir(tmp / "r1");
  ASSERT_EQ(p.Save(), 0);
  TRVPrefs q;
  q.SetFolderRoot(tmp / "Admin");
  q.SetUseRegistry(false);
  ASSERT_EQ(q.Load(), 0);
  q.Dirs.SetRootDir(tmp / "r2");
  EXPECT_EQ(q.Dirs.SystemDir(), tmp / "r1/System/");
  // The port was never set here, so defaults are written too.
  EXPECT_EQ(fs::exists(tmp / "Admin/Settings/ServerPrefs/ServerPort.rgf"), true);
}

TEST_F(PrefsTest, MultipleInstallsPickTheRunningProgramsRoot) {
  // Only A exists on disk; B is registered but has no folder.
  fs::create_directories(tmp / "A");
  Register({{"RootDir", tmp / "A/"}, {"RootDir2", tmp / "B/"}}, true);
  const std::string key(kProductRegistryKey);
  // The program's path lies below B, which is enough to choose it although the folder is missing.
  EXPECT_EQ(FindInstallRoot(key, tmp / "B/Programs/RVClient"), tmp / "B/");
  // Whole components: the root B does not claim B2.
  EXPECT_EQ(FindInstallRoot(key, tmp / "B2/Programs/RVClient"), tmp / "A/");
  fs::remove_all(tmp / "A");
  // No root matches, and the fallback A is gone from disk, so nothing is found.
  EXPECT_EQ(FindInstallRoot(key, tmp / "C/Programs/RVClient"), "");
}

TEST_F(PrefsTest, OlderInstallsAreConverted) {
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  // The older layout keeps RootDir one key deeper, under Directories.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Norvane\\Ravlen Enterprise\\Directories", true));
  reg.WriteString("RootDir", "/old/root/");
  // This lookup also writes: it copies the root to the product key, where the second registry
  // object finds it.
  EXPECT_EQ(FindInstallRoot(kProductRegistryKey), "/old/root/");
  TRegistry check(TRegRoot::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(check.OpenKey("\\Software\\Norvane\\Ravlen Enterprise", false));
  EXPECT_EQ(check.ReadString("RootDir"), "/old/root/");
}

TEST_F(PrefsTest, RVSystemPathsStayInsideTheRoot) {
  const std::string root = tmp / "R/";
  fs::create_directories(root);
  // The prefix matches in any case and with either separator, but only as a whole component, so
  // RVSYSTEMX stays as it is.
  struct Case { const char* in; std::string out; } cases[] = {
      {"rvsystem\\Admin\\x.txt", tmp / "R/Admin/x.txt"},
      {"RVSYSTEM/System/News/n.htm", tmp / "R/System/News/n.htm"},
      {"RVSYSTEMX\\a", "RVSYSTEMX\\a"},
      {"other\\path", "other\\path"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandRVSystemPath(c.in, root), c.out) << c.in;
  EXPECT_THROW(ExpandRVSystemPath("RVSYSTEM\\..\\etc\\passwd", root), EPathRefused);
  // Once the prefix and its separator are gone, the rest starts with a slash and would be an
  // absolute path.
  EXPECT_THROW(ExpandRVSystemPath("RVSYSTEM\\/etc/passwd", root), EPathRefused);
}

TEST_F(PrefsTest, RegistryBooleans) {
  // A value that does not exist reads as false.
  EXPECT_FALSE(ReadPrefsRegBool("DisableUploads"));
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Norvane\\Ravlen Enterprise", true));
  reg.WriteBool("DisableUploads", true);
  EXPECT_TRUE(ReadPrefsRegBool("DisableUploads"));
  reg.WriteString("DisableUploads", "yes");  // wrong type reads as false
  EXPECT_FALSE(ReadPrefsRegBool("DisableUploads"));
}

}  // namespace
}  // namespace rv
