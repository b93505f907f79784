// The small product dialogs' rules without widgets: the model number's
// characters and clean-up, the status panels, the check list's database
// items, space lines and shift-click ranges.
#include <gtest/gtest.h>

#include "client/ProductDialogRules.h"
#include "core/base/RecordLists.h"

namespace rv {
namespace {

// Checks the dialog rules as plain functions, mostly through tables of cases that pair an input
// with its expected result. Model number text passes through two steps, a filter and then a
// clean-up of its start. The space check combines database sizes, the checked items and the free
// space of two volumes into two text lines and one OK state. No state is shared between the tests.
TEST(ProductDialogRulesTest, ModelNumbersKeepTheirCharactersAndLoseLeadingMarks) {
  struct TCase {
    const char* Typed;
    const char* Kept;
    bool Dropped;
  } cases[] = {
      {"-/_AB", "AB", false},         {"  AB  ", "AB", true},  // a blank is no key of the edit
      {"\\-_x.1", "x.1", false},     {"a/b\\c", "a/b\\c", false},
      {"a b#c", "abc", true},         {"\xe9t\xe9", "t", true},
      {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOP", true},
      {"../../etc", "../../etc", false},  // data, never a path: kept as typed
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    bool dropped = false;
    const std::string filtered = FilterModelNumberText(c.Typed, &dropped);
    // The filter runs first and reports what it dropped; the clean-up then strips leading marks
    // without touching that flag. So "-/_AB" becomes AB with nothing reported, while 18 letters
    // are cut to 16 and reported. A leading dot is no such mark, which keeps "../../etc" whole.
    EXPECT_EQ(CleanModelNumberStart(filtered), c.Kept);
    EXPECT_EQ(dropped, c.Dropped);
  }
}

TEST(ProductDialogRulesTest, TheChosenVisiblePanelIsLit) {
  struct TCase {
    int Panel, Status;
    bool HideQuoted;
    bool Visible, Lit;
  } cases[] = {
      {qsQuoted, qsQuoted, false, true, true},     {qsLocked, qsQuoted, false, true, false},
      {qsQuoted, qsQuoted, true, false, false},    {qsLocked, qsQuoted, true, true, false},
      {qsWorkInProgress, qsWorkInProgress, true, true, true},
  };
  for (const TCase& c : cases) {
    // A panel is lit when it matches the status and is visible. With the quoted panel hidden, a
    // Quoted product therefore lights no panel at all.
    const TStatusPanelLook look = StatusPanelLook(c.Panel, c.Status, c.HideQuoted);
    EXPECT_EQ(look.Visible, c.Visible);
    EXPECT_EQ(look.Highlighted, c.Lit);
    EXPECT_EQ(look.Color, c.Lit ? kStatusPanelHighlight : kStatusPanelPlain);
  }
  EXPECT_EQ(SetStatusLayout(true).ButtonTop, 112);
  EXPECT_EQ(SetStatusLayout(false).Height, 229);
}

TEST(ProductDialogRulesTest, DatabaseItemsAlignTheirSizes) {
  TRVDatabaseSizeList sizes;
  sizes.Add("Main", 1500000, 500000);
  sizes.Add("A database name longer than 23", 0, 0);
  const std::vector<std::string> items = DatabaseSizeItems(sizes);
  ASSERT_EQ(items.size(), 2u);
  // The first size column adds both sizes, 1.5 + 0.5 = 2.0, and the second shows the first size
  // alone. Names are padded or cut to 23 characters.
  EXPECT_EQ(items[0], "Main                   " "       2.0mb" "       1.5mb");
  EXPECT_EQ(items[1].substr(0, 24), "A database name longer  ");
  EXPECT_EQ(items[1].size(), 23u + 1 + 11 + 1 + 11);
}

TEST(ProductDialogRulesTest, TheSpaceLinesJudgeWhatTheCheckedDatabasesNeed) {
  TRVDatabaseSizeList sizes;
  // Main needs 300,000,000 for its data and 100,000,000 for its pictures, which exactly equals
  // what the tight volume has left.
  sizes.Add("Main", 300000000, 100000000);
  sizes.Add("Other", 1000000, 0);
  const TVolumeSpace little{"/data", 150000000};  // less than the reserve
  const TVolumeSpace plenty{"/data", 2000000000};
  const TVolumeSpace tight{"/pics", 300000000};   // 100,000,000 free after the reserve
  struct TCase {
    const char* Name;
    std::vector<bool> Checked;
    bool Pictures;
    TVolumeSpace Data, Pics;
    bool DataRed, PicsRed, Ok;
  } cases[] = {
      {"free space under the reserve never turns red", {true, false}, true, little, little, false, false, true},
      {"nothing checked refuses OK", {false, false}, true, plenty, plenty, false, false, false},
      {"pictures needing all the free space", {true, false}, true, plenty, tight, false, true, false},
      {"pictures left out", {true, false}, false, plenty, tight, false, false, true},
      {"the data alone too large", {true, true}, false, tight, plenty, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Needing exactly the free space already turns a line red, as 100,000,000 of 100,000,000 does
    // for the pictures. With both databases checked the data needs 301,000,000 and fails on the
    // tight volume. With nothing checked, OK is refused though no line is red.
    const TSpaceCheck check = CheckBriefcaseSpace(sizes, c.Checked, c.Pictures, c.Data, c.Pics);
    EXPECT_EQ(check.Databases.Red, c.DataRed);
    EXPECT_EQ(check.Pictures.Red, c.PicsRed);
    EXPECT_EQ(check.OkEnabled, c.Ok);
  }
  const TSpaceCheck low = CheckBriefcaseSpace(sizes, {true, false}, true, little, little);
  // Free space below the reserve is shown as 0.0 and not as a negative number.
  EXPECT_EQ(low.Databases.Text, "Databases (/data)    Free=0.0mb       Req=300.0mb    ");
  EXPECT_EQ(low.Pictures.Text.substr(0, 29), "Pictures  (/data)    Free=0.0");
}

TEST(ProductDialogRulesTest, VolumesAreFoundByTheirFolders) {
  // A relative or empty folder names no volume, while a missing absolute one is still matched to a
  // volume.
  EXPECT_EQ(VolumeSpaceOf("relative/folder").MountPoint, "?");
  EXPECT_EQ(VolumeSpaceOf("").FreeBytes, 0u);
  const TVolumeSpace root = VolumeSpaceOf("/no/such/folder/below/root");
  EXPECT_EQ(root.MountPoint.front(), '/');
  EXPECT_GT(root.FreeBytes, 0u);
}

TEST(ProductDialogRulesTest, AShiftClickCoversBothEnds) {
  // The range is ascending whichever end was clicked first. A negative first end or two equal ends
  // give no range.
  EXPECT_EQ(ShiftClickRange(5, 2), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(ShiftClickRange(1, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(ShiftClickRange(-1, 3).empty());
  EXPECT_TRUE(ShiftClickRange(3, 3).empty());
}

}  // namespace
}  // namespace rv
