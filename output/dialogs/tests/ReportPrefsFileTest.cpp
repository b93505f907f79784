/*
 * Checks where a user's report preferences are stored and what survives a round trip through the
 * file. The file name is made from user and title as one flat name inside the folder. Saving
 * raises the version and leaves secrets out; loading fills a list that already holds its defaults.
 * A file under an older, unflattened name is still found as long as it lies inside the folder.
 */
#include "output/dialogs/ReportPrefsFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/TaskParams.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Each call gives a new list with the defaults: one plain value and one that counts as a secret.
TTaskParamList Options() {
  TTaskParamList p;
  p.Name = "Options";
  p.AddParam("Rows", "10", tptInteger, true, "seRows", "Value");
  p.AddParam("MailPassword", "hunter2", tptString, true, "edPw", "Text");
  return p;
}

// Separators and characters such as ":" and "*" each become "_", and so does each "..". The title
// "..\..\evil" therefore gives four underscores, plus the one after the user.
TEST(ReportPrefsFile, NamesStayFlatAndInsideTheFolder) {
  test::TempFolder temp{"rpf"};
  const std::string folder = temp.path() + "/Preferences/";
  fs::create_directories(folder);
  struct TCase {
    const char* user;
    const char* title;
    const char* expected;
  } const cases[] = {
      {"ann", "Price List", "ann_Price List.rpf"},
      {"ann", "Reports\\Stock\\By Size", "ann_Reports_Stock_By Size.rpf"},
      {"ann", "..\\..\\evil", "ann_____evil.rpf"},
      {"../up", "x", "__up_x.rpf"},
      {"ann", "a:b*c?", "ann_a_b_c_.rpf"},
  };
  for (const TCase& c : cases) {
    const std::string file = ReportPrefsFileName(folder, c.user, c.title);
    EXPECT_EQ(fs::path(file).filename().string(), c.expected) << c.title;
    // The second check matters most: neither user nor title may lead out of the folder.
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(folder).parent_path()) << c.title;
  }
}

TEST(ReportPrefsFile, SavesVersionPlusOneWithoutSecretsAndReadsBack) {
  test::TempFolder temp{"rpf"};
  const std::string folder = temp.path() + "/";
  TTaskParamList shown = Options();
  LoadReportPrefs(shown, folder, "ann", "Sales");  // no file: the defaults stay
  EXPECT_EQ(shown.GetInt("Rows", 0), 10);
  shown.SetInt("Rows", 25);
  SaveReportPrefs(shown, folder, "ann", "Sales");
  // Saving also raises the version of the list in memory, here from 1 to 2, so it agrees with the
  // file.
  EXPECT_EQ(shown.Version, 2);

  TTaskParamList written;
  written.LoadFromFile(folder + "ann_Sales.rpf");
  EXPECT_EQ(written.Version, 2);
  EXPECT_EQ(written.GetInt("Rows", 0), 25);
  EXPECT_EQ(written.GetString("MailPassword", "?"), "") << "secrets are not written";

  TTaskParamList again = Options();
  LoadReportPrefs(again, folder, "ann", "Sales");
  EXPECT_EQ(again.GetInt("Rows", 0), 25);
  // The file holds an empty password, and loading must not let it replace the one already in the
  // list.
  EXPECT_EQ(again.GetString("MailPassword", ""), "hunter2") << "a secret keeps its value";
}

TEST(ReportPrefsFile, AnOldRawNameIsReadOnlyInsideTheFolder) {
  test::TempFolder temp{"rpf"};
  const std::string folder = temp.path() + "/Prefs/";
  // In the old form the title's backslash separates folders, so "ann_Reports" is a folder and
  // "Stock.rpf" a file in it.
  fs::create_directories(folder + "ann_Reports");
  TTaskParamList old = Options();
  old.SetInt("Rows", 77);
  old.SaveToFile(folder + "ann_Reports/Stock.rpf", false, false);
  old.SetInt("Rows", 99);
  old.SaveToFile(temp.path() + "/ann_x.rpf", false, false);

  EXPECT_EQ(FindReportPrefsFile(folder, "ann", "Reports\\Stock"), folder + "ann_Reports/Stock.rpf");
  EXPECT_EQ(FindReportPrefsFile(folder, "ann", "..\\..\\ann_x"), "") << "the raw name would leave the folder";
  TTaskParamList loaded = Options();
  LoadReportPrefs(loaded, folder, "ann", "Reports\\Stock");
  EXPECT_EQ(loaded.GetInt("Rows", 0), 77);
  SaveReportPrefs(loaded, folder, "ann", "Reports\\Stock");
  // Both names can exist by now. The flat one has to be preferred, or the older values would hide
  // what was just saved.
  EXPECT_EQ(FindReportPrefsFile(folder, "ann", "Reports\\Stock"), folder + "ann_Reports_Stock.rpf")
      << "the flat name wins once written";
}

}  // namespace
}  // namespace rv
