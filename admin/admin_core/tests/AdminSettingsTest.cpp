// AdminSettings.Ini and its folder: the defaults of a missing or damaged
// file, the licence list read by value, the NewUser flag, the private
// folder; the caption, the upgrade command's date rule and where help is
// looked for.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "admin/admin_core/AdminCaption.h"
#include "admin/admin_core/AdminHelp.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_core/StoredPassword.h"
#include "admin/admin_core/UserAccounts.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

class AdminSettingsTest : public ::testing::Test {
protected:
  // The order of these members matters: folder_ is built from temp_, and settings_ from folder_.
  test::TempFolder temp_{"rv_adminsettings_"};
  const std::string folder_ = temp_.path() + "/";
  TAdminSettings settings_{folder_};
};

TEST_F(AdminSettingsTest, MissingOrDamagedValuesGiveTheDefaults) {
  EXPECT_EQ(settings_.LoadConnection(), (TAdminConnection{"", "", 11000}));
  // The bad port costs only itself: it falls back to 11000 while the other two values are kept.
  // The blanks around the user's name are trimmed, so " ann " is read as "ann".
  WriteFileAtomic(settings_.FileName(), "[Connection]\r\nLastUser= ann \r\nHostName=h1\r\nPort=abc\r\n");
  EXPECT_EQ(settings_.LoadConnection(), (TAdminConnection{"ann", "h1", 11000}));
  settings_.SaveConnection({"bob", "h2", 12000});
  EXPECT_EQ(settings_.LoadConnection(), (TAdminConnection{"bob", "h2", 12000}));
  // The file now exists but holds no value for these two, so a missing entry gives the default
  // just as a missing file does.
  EXPECT_EQ(settings_.ChangeReportPassPhrase(), kDefaultChangeReportPassPhrase);
  EXPECT_EQ(settings_.GroupPlaceholder(), kDefaultGroupPlaceholder);
}

TEST_F(AdminSettingsTest, TheLicenceListIsReadByValueAndRewrittenWhole) {
  // The licence keys are out of order and one is not numbered at all. The list must still come out
  // in file order, as ann, Bob Lee and ..\x, because the values count and not the key names.
  WriteFileAtomic(settings_.FileName(),
                  "[Connection]\r\nLastUser=ann\r\n\r\n[EULA]\r\nUser005=ann\r\nsomething=Bob Lee\r\n"
                  "User000=..\\x\r\n\r\n[NewUser]\r\nIsAdmin=0\r\n\r\n[ChangeReports]\r\nPassPhrase=ours\r\n"
                  "\r\n[NewGroup]\r\nPlaceholder=no-logon-here\r\n");
  settings_.LoadAdminSettings();
  EXPECT_EQ(settings_.EulaUsers, (std::vector<std::string>{"ann", "Bob Lee", "..\\x"}));
  EXPECT_FALSE(settings_.NewUserIsAdmin);
  EXPECT_EQ(settings_.ChangeReportPassPhrase(), "ours");
  EXPECT_EQ(settings_.GroupPlaceholder(), "no-logon-here");

  settings_.EulaUsers.push_back("cy");
  settings_.NewUserIsAdmin = true;
  settings_.SaveAdminSettings();
  const std::string text = ReadWholeFile(settings_.FileName());
  // The searched text runs from the section header without a gap, so it proves that the entries
  // were numbered afresh: what was User005 is now User000, and the added cy becomes User003.
  EXPECT_NE(text.find("[EULA]\r\nUser000=ann\r\nUser001=Bob Lee\r\nUser002=..\\x\r\nUser003=cy\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[NewUser]\r\nIsAdmin=1"), std::string::npos) << text;
  EXPECT_EQ(settings_.LoadConnection().LastUser, "ann");  // other sections stay

  TAdminSettings again(folder_);
  again.LoadAdminSettings();
  // Four entries, not more, shows that the old keys were replaced: a leftover User005 or
  // "something" would be read by value and raise the count.
  EXPECT_EQ(again.EulaUsers.size(), 4u);
  EXPECT_TRUE(again.NewUserIsAdmin);
}

TEST_F(AdminSettingsTest, TheFolderIsTheAdministratorsOwn) {
  // The environment belongs to the whole process, so the old value is put back at the end for
  // later tests. An empty value is treated like an unset one.
  const std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  ::unsetenv("RAVLEN_ADMIN_DIR");
  ::setenv("XDG_DATA_HOME", (temp_.path() + "/data").c_str(), 1);
  // RAVLEN_ADMIN_DIR had to be unset first, because it wins over XDG_DATA_HOME, as the second half
  // shows. The call also creates the folder, which is why stat can follow at once.
  const std::string folder = AdminFolder();
  EXPECT_EQ(folder, temp_.path() + "/data/ravlen/RVAdmin/");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: full access for the owner and
  // none for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::setenv("RAVLEN_ADMIN_DIR", (temp_.path() + "/own").c_str(), 1);
  EXPECT_EQ(AdminFolder(), temp_.path() + "/own/");
  EXPECT_TRUE(fs::is_directory(temp_.path() + "/own"));
  ::unsetenv("RAVLEN_ADMIN_DIR");
  if (saved.empty()) ::unsetenv("XDG_DATA_HOME");
  else ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(AdminCaptionTest, TheCaptionNamesTheVersionAndTheHost) {
  const std::string version = AdminVersionText({5, 1, 7, 20});
  // The third number, 7, does not appear in the text; the fourth is shown as the build.
  EXPECT_EQ(version, "5.1 (Build 20)");
  EXPECT_EQ(AdminCaption(" Enterprise ", version, "H"), "Ravlen Enterprise Administration 5.1 (Build 20) - [H]");
  // An edition of blanks vanishes together with its separating space, and an empty host takes the
  // dash and the brackets with it.
  EXPECT_EQ(AdminCaption(" ", version, ""), "Ravlen Administration 5.1 (Build 20)");
  EXPECT_EQ(UpgradeCommandCaption(), "Easy Upgrade to 2025 Version...");
}

TEST(AdminCaptionTest, UpgradeShowsFrom30DaysBeforeTheVersionDate) {
  const double date = 45602.0;
  struct TCase {
    double VersionDate;
    double Now;
    bool Visible;
  };
  // Dates count in days, so 45602 puts the first visible moment at exactly 45572: 45571.9999 is
  // still hidden. There is no upper end, as 400 days later still shows. A version date of 0 or
  // below hides the command however late it is.
  for (const TCase& c : std::vector<TCase>{{date, date - 30.0001, false},
                                           {date, date - 30, true},
                                           {date, date - 29.5, true},
                                           {date, date + 400, true},
                                           {date, date - 365, false},
                                           {0, 50000, false},
                                           {-1, 50000, false}}) {
    EXPECT_EQ(UpgradeCommandVisible(c.VersionDate, c.Now), c.Visible) << c.VersionDate << " " << c.Now;
  }
}

TEST(AdminHelpTest, HelpIsLookedForInTheProgramsFolderThenTheBinFolder) {
  test::TempFolder temp("rv_adminhelp_");
  const std::string programs = temp.path() + "/programs/", bin = temp.path() + "/bin/";
  fs::create_directories(programs);
  fs::create_directories(bin);
  struct TCase {
    std::vector<std::string> Present;
    std::string Path;
    bool Found;
  };
  // The second row settles the order: RV_Server.html in the bin folder beats
  // RVDataEntry_Server.html in the programs folder. With nothing present, the path is still that
  // last candidate, with Found false, so a message has a file to name.
  const std::vector<TCase> cases = {
      {{}, programs + "RVDataEntry_Server.html", false},
      {{bin + "RV_Server.html", programs + "RVDataEntry_Server.html"}, bin + "RV_Server.html", true},
      {{programs + "RV_Server.html", bin + "RV_Server.html"}, programs + "RV_Server.html", true},
      {{programs + "RVDataEntry_Server.html"}, programs + "RVDataEntry_Server.html", true},
  };
  for (const TCase& c : cases) {
    // Both folders are emptied before each row, or a file from an earlier row could be found
    // instead.
    for (const std::string& dir : {programs, bin})
      for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    for (const std::string& file : c.Present) WriteFileAtomic(file, "<html></html>");
    const TAdminHelpFile help = FindAdminHelpFile(programs, bin);
    EXPECT_EQ(help.Path, c.Path);
    EXPECT_EQ(help.Found, c.Found);
  }
  EXPECT_EQ(HelpFileMissingText("/x/RV.html"), "<Bfs9>Cannot find /x/RV.html");
}

}  // namespace
}  // namespace rv
