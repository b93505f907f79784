#include "client/DefaultsSwitch.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/settings/Prefs.h"
#include "platform/stream/AtomicFile.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkList.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// A sheet of two fields.
struct TTwoFieldSheet {
  TTwoFieldSheet() {
    for (int i = 0; i < 2; ++i) {
      edits[static_cast<std::size_t>(i)].RVLink().SetDataName(i == 0 ? "Colour" : "Size");
      links.AddControlLink(&edits[static_cast<std::size_t>(i)].RVLink());
    }
  }
  std::array<TRvcEdit, 2> edits;
  TRVControlLinkList links;
};

std::string ReadFileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Sha256(const std::string& file) {
  return test::RunCommand("sha256sum < " + test::ShellQuote(file)).output;
}

// Both sheets switch to the other user's defaults and back; the other
// user's file never changes, the own one is saved once before it is left
// (with its counter up) and keeps its values; nothing is stored while the
// other's are in use.
TEST(DefaultsSwitchTest, AlternateDefaultsSwitchBothSheetsAndLeaveBothFilesAsTheyWere) {
  test::TempFolder temp("rv_defaultsswitch_");
  TRVDirs dirs;
  dirs.SetRootDir(temp.path() + "/");
  std::filesystem::create_directories(dirs.GetPreferencesDir());
  const std::string own = dirs.GetPreferencesDir() + "ann_Defaults.ini";
  const std::string other = dirs.GetPreferencesDir() + "bob_Defaults.ini";
  WriteFileAtomic(own, "[>RVMaster]\r\nColour=Red\r\n\r\n[>Acme]\r\nSize=S\r\n\r\n");
  WriteFileAtomic(other, "[>RVMaster]\r\nColour=Blue\r\n\r\n[>Acme]\r\nSize=XL\r\n\r\n");
  const std::string otherHash = Sha256(other);

  TClientOptionFiles files;
  files.Dirs = &dirs;
  files.UserName = "ann";
  TTwoFieldSheet master, retail;
  std::vector<TSheetDefaultsTarget> sheets = {{&master.links, "RVMaster", true}, {&retail.links, "Acme", true}};
  files.OpenDefaultsFile();
  for (const TSheetDefaultsTarget& sheet : sheets) files.LoadSheetDefaults(sheet);
  ASSERT_EQ(master.edits[0].RVLink().DefaultString(), "Red");

  TAlternateDefaultsAction action;
  EXPECT_FALSE(UseOwnDefaults(files, sheets, action));  // already the own
  UseOtherDefaults(files, sheets, "bob", "bob (Bob Brown)", action);
  EXPECT_EQ(master.edits[0].RVLink().DefaultString(), "Blue");
  EXPECT_EQ(retail.edits[1].RVLink().DefaultString(), "XL");
  EXPECT_EQ(action.Caption, "Alternate Defaults in Use (bob (Bob Brown))");
  EXPECT_FALSE(action.Enabled);
  for (const TSheetDefaultsTarget& sheet : sheets) EXPECT_FALSE(sheet.AllowSetDefaults);
  // A default typed meanwhile is not stored into the other user's file.
  master.edits[0].RVLink().SetDefaultString("Green");
  files.SaveDefaultsFile(sheets);

  EXPECT_TRUE(UseOwnDefaults(files, sheets, action));
  EXPECT_EQ(master.edits[0].RVLink().DefaultString(), "Red");
  EXPECT_EQ(retail.edits[1].RVLink().DefaultString(), "S");
  EXPECT_EQ(action.Caption, "Use Alternate Defaults");
  EXPECT_TRUE(action.Enabled);
  EXPECT_EQ(Sha256(other), otherHash);
  const std::string saved = ReadFileBytes(own);
  EXPECT_NE(saved.find("Colour=Red"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Size=S"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Green"), std::string::npos) << saved;
}

}  // namespace
}  // namespace rv
