/*
 * Tests the category edit, whose link holds a category's GUID while the edit shows its name. Names
 * are looked up in a list the edit asks for through a handler, and adding, renaming and deleting
 * are passed on to handlers as well. Keys and clicks only request the popup; the choice returns
 * through UseCategory or ChooseCategory and is reported as a commit. Values that name no category
 * must show as empty text and raise nothing.
 */
#include "sheets/controls/RVCategoryEdit.h"

#include <gtest/gtest.h>

#include "sheets/controls/tests/ValueEditFixture.h"

namespace rv {
namespace {

using test::TValueEditFixture;

class CategoryEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    active = CreateGUID();
    inactive = CreateGUID();
    categories.Add(active, "Garden", true);
    categories.Add(inactive, "Winter", false);
    f.Wire(edit);
    // The edit gets a pointer to the fixture's own list, so a category added during a test can be
    // named at once.
    edit.OnNeedCategories = [this](TrvcCategoryEdit*, TRVCategoryList*& list) { list = &categories; };
  }
  // Formats a value the way a default is displayed, which unlike the edit's own text also names
  // inactive categories.
  std::string Default(const std::string& value) {
    std::string text;
    edit.FormatData(value, IRvcControlInterface::fkDefault, text, 0);
    return text;
  }

  TValueEditFixture f;
  TRVCategoryList categories;
  TGUID active, inactive;
  // Declared last and so destroyed first, before the list and the fixture that its handlers point
  // to.
  TrvcCategoryEdit edit;
};

TEST_F(CategoryEditTest, ValuesAndDefaultsShowNames) {
  struct Case {
    std::string value;
    const char* shown;
    const char* asDefault;
    bool flagged;
  };
  const Case cases[] = {
      {GUIDToString(active), "Garden", "Garden", false},
      {GUIDToString(inactive), "", "Winter", false},  // inactive: only the default names it
      {GUIDToString(CreateGUID()), "", "", false},
      {"{00000000-0000-0000-0000-000000000000}", "", "", false},
      {"", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    edit.RVLink().SetData(c.value);
    EXPECT_EQ(edit.RVLink().GetDataString(), c.value);
    EXPECT_EQ(edit.Text(), c.shown);
    EXPECT_EQ(Default(c.value), c.asDefault);
    EXPECT_EQ(edit.ValueFlagged(), c.flagged);
  }
  // Text that is no GUID never raises from formatting or painting.
  EXPECT_EQ(edit.FormatText("Garden"), "");
  EXPECT_EQ(Default("not a guid"), "");
  std::string current;
  edit.RVLink().SetData(GUIDToString(active));
  edit.GetCurrentData(0, current);
  EXPECT_EQ(current, GUIDToString(active));
  // Without anyone to supply the list nothing is named.
  edit.OnNeedCategories = nullptr;
  EXPECT_EQ(edit.FormatText(GUIDToString(active)), "");
}

TEST_F(CategoryEditTest, PopupRequestsReachTheSheet) {
  std::vector<TRvcPopupRequest> asked;
  edit.OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) { asked.push_back(r); };
  edit.SetText("Garden");
  // The key opens the popup but is not typed, so the text stays as it was. The popup is placed at
  // the edit's lower left corner.
  EXPECT_EQ(edit.KeyPress('k'), TKeyPressResult::Dropped);
  EXPECT_EQ(edit.Text(), "Garden");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Kind, TRvcPopupKind::Categories);
  EXPECT_FALSE(asked[0].ScreenPoint);
  EXPECT_EQ(asked[0].X, 0);
  EXPECT_EQ(asked[0].Y, edit.Height);
  edit.Click(30, 40);
  EXPECT_TRUE(asked.back().ScreenPoint);

  // Choosing the stored category reports nothing; another is stored.
  edit.RVLink().SetData(GUIDToString(active));
  // Emptied so that only what UseCategory reports from here on is counted.
  f.Committed.clear();
  edit.UseCategory(active);
  EXPECT_TRUE(f.Committed.empty());
  edit.UseCategory(inactive);
  ASSERT_EQ(f.Committed.size(), 1u);
  EXPECT_EQ(f.Committed[0], GUIDToString(inactive));
  // An empty choice is committed as the null GUID, not as empty text.
  edit.ChooseCategory("");
  EXPECT_EQ(f.Committed.back(), "{00000000-0000-0000-0000-000000000000}");

  TGUID added = CreateGUID();
  // The handler must add the category and hand its ID back through the reference. The edit then
  // stores that ID and finds the name in the list.
  edit.OnAddCategory = [&](TrvcCategoryEdit*, const std::string& name, TGUID& id) {
    categories.Add(added, name, true);
    id = added;
  };
  edit.AddCategory("Kitchen");
  EXPECT_EQ(edit.RVLink().GetDataString(), GUIDToString(added));
  EXPECT_EQ(edit.Text(), "Kitchen");
  std::string renamed;
  TGUID deleted{};
  edit.OnRenameCategory = [&](TrvcCategoryEdit*, const TGUID&, const std::string& name) { renamed = name; };
  edit.OnDeleteCategory = [&](TrvcCategoryEdit*, const TGUID& id) { deleted = id; };
  edit.RenameCategory(added, "Kitchens");
  edit.DeleteCategory(active);
  EXPECT_EQ(renamed, "Kitchens");
  EXPECT_EQ(deleted, active);

  // Locked: the sheet hears of the attempt; read-only: nothing happens.
  int lockedClicks = 0;
  edit.OnLockedClick = [&](TRvcEdit*, unsigned) { ++lockedClicks; };
  // Counted before locking, so the final comparison covers the locked key press as well as the
  // read-only click.
  const std::size_t before = asked.size();
  edit.SetLocked(true);
  edit.KeyPress('a');
  EXPECT_EQ(lockedClicks, 1);
  EXPECT_EQ(edit.Color, kStateGrey);
  edit.SetLocked(false);
  edit.ReadOnly = true;
  edit.Click(1, 1);
  EXPECT_EQ(asked.size(), before);
}

TEST_F(CategoryEditTest, ANonGUIDValueShowsEmptyAndFlagged) {
  // A value that bypasses the link's type check (an old sheet file's default,
  // a script) is kept, shown as '' and flagged.
  edit.RVLink().SetDataType(dtString);
  edit.RVLink().SetData("Garden");
  EXPECT_EQ(edit.RVLink().GetDataString(), "Garden");
  EXPECT_EQ(edit.Text(), "");
  EXPECT_TRUE(edit.ValueFlagged());
  EXPECT_EQ(edit.Color, kStatePink);
}

}  // namespace
}  // namespace rv
