/*
 * Checks the list of categories offered for choice: which ones it shows, in what order, and which
 * names count as taken. The fixture loads three active categories and an inactive one into
 * choices, so every fixture test starts from the same four. Edits go to choices, and list is then
 * read to show that the source did not change.
 */
#include <gtest/gtest.h>

#include "core/widgets/CategoryChoices.h"

namespace rv {
namespace {

TGUID Id(std::uint32_t n) {
  TGUID id;
  id.D1 = n;
  return id;
}

class CategoryChoicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    list.Add(Id(1), "Toys", true);
    list.Add(Id(2), "garden", true);
    list.Add(Id(3), "Retired", false);
    list.Add(Id(4), "4 Wheel", true);
    choices.Load(list);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : choices.Entries()) names.push_back(e.Name);
    return names;
  }
  TRVCategoryList list;
  TCategoryChoices choices;
};

TEST_F(CategoryChoicesTest, ListsActiveCategoriesAfterNoCategory) {
  // Digits come before letters and case is ignored: by bytes "Toys" would stand before "garden".
  EXPECT_EQ(Names(), (std::vector<std::string>{"< No Category >", "4 Wheel", "garden", "Toys"}));
  EXPECT_TRUE(choices.Entries().front().Category->ID.IsNull());
  // The index counts the "< No Category >" entry at 0.
  EXPECT_EQ(choices.IndexOfName("TOYS"), 3);
  EXPECT_EQ(choices.IndexOfName("Retired"), -1);
}

TEST_F(CategoryChoicesTest, NameCheckIgnoresCaseAndIncludesItself) {
  EXPECT_EQ(choices.CheckNameFree("toys"), "toys is already in use.");
  // The message repeats the spelling that was asked about, not the listed one.
  EXPECT_EQ(choices.CheckNameFree("< no category >"), "< no category > is already in use.");
  EXPECT_EQ(choices.CheckNameFree("Retired"), "");  // inactive names are not listed
  EXPECT_EQ(choices.CheckNameFree("Tools"), "");
}

TEST_F(CategoryChoicesTest, ChangesWorkOnTheCopyOnly) {
  choices.Rename(Id(1), "Games");
  choices.Deactivate(Id(2));
  choices.Add(Id(5), "Books");
  // "garden" is gone, and both new names are sorted into place instead of added at the end.
  EXPECT_EQ(Names(), (std::vector<std::string>{"< No Category >", "4 Wheel", "Books", "Games"}));
  EXPECT_EQ(list.GetItem(0)->Name, "Toys");
  EXPECT_TRUE(list.GetItem(1)->Active);
  choices.Clear();
  // Clear removes even the "< No Category >" entry.
  EXPECT_TRUE(choices.Entries().empty());
  EXPECT_EQ(choices.Categories().Count(), 0);
}

TEST(CategoryChoices, MenuTextsAndOrder) {
  EXPECT_EQ(TCategoryChoices::UseText("Toys"), "Use \"Toys\"");
  EXPECT_EQ(TCategoryChoices::RenameText("Toys"), "Rename \"Toys\"...");
  EXPECT_EQ(TCategoryChoices::DeleteText("Toys"), "Delete \"Toys\"");
  // The name comes from data: it cannot turn into mark-up.
  EXPECT_EQ(TCategoryChoices::DeleteQuestion("<B>x").find('<'), std::string::npos);
  // By bytes "0" (0x30) would precede "<" (0x3C), but here it follows. A "(" still sorts ahead, so
  // this comparison alone does not put "< No Category >" before every name.
  EXPECT_TRUE(TCategoryChoices::ListsBefore("< No Category >", "0 Day"));
  EXPECT_TRUE(TCategoryChoices::ListsBefore("< No Category >", "apple"));
  EXPECT_TRUE(TCategoryChoices::ListsBefore("(old)", "< No Category >"));
  EXPECT_TRUE(TCategoryChoices::ListsBefore("apple", "Banana"));
  EXPECT_FALSE(TCategoryChoices::ListsBefore("Banana", "apple"));
  // Entry 0 needs no flag to be used at once, while entry 3 does.
  EXPECT_TRUE(TCategoryChoices::UsesAtOnce(0, false));
  EXPECT_TRUE(TCategoryChoices::UsesAtOnce(3, true));
  EXPECT_FALSE(TCategoryChoices::UsesAtOnce(3, false));
}

}  // namespace
}  // namespace rv
