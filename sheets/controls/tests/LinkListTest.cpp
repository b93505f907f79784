/*
 * Checks how a list of control links groups them into one list per field, then reads, writes and
 * validates data through those groups. The tests add links through the fixture, merge them with
 * SortAndMerge, and look at the result by list index or on the links themselves. Field names match
 * without regard to case. A link added after the merge clears the sorted flag again.
 */
#include "sheets/controls/RVLinkList.h"

#include <gtest/gtest.h>

#include <memory>

namespace rv {
namespace {

// Links owned by the fixture, as controls own them on a sheet.
class LinkListTest : public ::testing::Test {
protected:
  // Table, name and position are set before the link joins the list. The returned pointer stays
  // good while more links are added, since a growing vector moves the unique_ptrs and not the
  // links.
  TRVLink* Add(const std::string& table, const std::string& name, int position = 0) {
    links_.push_back(std::make_unique<TRVLink>());
    TRVLink* link = links_.back().get();
    link->SetDataTable(table);
    link->SetDataName(name);
    link->SetDataPosition(position);
    list_.AddControlLink(link);
    return link;
  }
  std::string NameAt(int index) const { return list_.GetLinkList(index)->GetLink(0)->DataName(); }
  int PositionAt(int index) const { return list_.GetLinkList(index)->GetLink(0)->DataPosition(); }

  // Declared before list_, so it is destroyed after it and the list does not outlive the links it
  // points to.
  std::vector<std::unique_ptr<TRVLink>> links_;
  TRVControlLinkList list_;
};

TEST_F(LinkListTest, SortAndMergeGathersOneFieldAndDropsBlankNames) {
  TRVLink* a = Add("Product", "Price");
  Add("Product", "Colour", 2);
  Add("Product", "");
  TRVLink* b = Add("Product", "price");
  Add("Product", "Colour", 1);
  Add("Product", "  ");
  Add("Product", "Amount");
  // Of the seven links the two with blank names are dropped and the two spellings of Price share a
  // list, which leaves Amount, Colour 1, Colour 2 and Price.
  list_.SortAndMerge();
  ASSERT_TRUE(list_.Sorted());
  ASSERT_EQ(list_.Count(), 4);
  EXPECT_EQ(NameAt(0), "Amount");
  EXPECT_EQ(NameAt(1), "Colour");
  EXPECT_EQ(PositionAt(1), 1);
  EXPECT_EQ(PositionAt(2), 2);
  EXPECT_EQ(list_.GetLinkList(3)->Count(), 2);
  // One value reaches both controls of the field.
  list_.SetData("12.5", "PRICE", 0);
  EXPECT_EQ(a->Data(), "12.5");
  EXPECT_EQ(b->Data(), "12.5");
  EXPECT_EQ(list_.GetData("Price", 0), "12.5");
  Add("Product", "Later");
  EXPECT_FALSE(list_.Sorted());
}

TEST_F(LinkListTest, IndexOfAnyPositionFindsTheFieldsFirstList) {
  // Seven lists now differ in position alone, so a lookup by name could land on any of them.
  // Position -1 must still give the first.
  for (int position : {0, 1, 2, 3, 4, 5, 6}) Add("Product", "Price", position);
  for (const char* other : {"Alpha", "Beta", "Zeta", "Omega"}) Add("Product", other);
  const int unsortedAny = list_.IndexOf("price", -1);
  EXPECT_EQ(NameAt(unsortedAny), "Price");
  EXPECT_EQ(PositionAt(unsortedAny), 0);
  list_.SortAndMerge();
  const int sortedAny = list_.IndexOf("price", -1);
  ASSERT_GE(sortedAny, 0);
  EXPECT_EQ(PositionAt(sortedAny), 0);
  // Sorted order is Alpha, Beta, Omega, the seven Price lists, Zeta, so the list before the one
  // found must belong to another field.
  EXPECT_TRUE(sortedAny == 0 || NameAt(sortedAny - 1) != "Price");
  const int two = list_.IndexOf("Price", 2);
  ASSERT_GE(two, 0);
  EXPECT_EQ(PositionAt(two), 2);
  EXPECT_EQ(list_.IndexOf("Price", 9), -1);
  EXPECT_EQ(list_.IndexOf("Gamma", -1), -1);
  EXPECT_EQ(list_.IndexOf("Zzz", 0), -1);
}

TEST_F(LinkListTest, MissingFieldsRaiseWithTheirName) {
  Add("Product", "Price");
  list_.SortAndMerge();
  try {
    list_.SetData("1", "Cost", 3);
    FAIL();
  } catch (const ERVFormFieldListException& e) {
    // The message joins the name and the position with a point: Cost and 3 give Cost.3.
    EXPECT_STREQ(e.what(), "Field Cost.3 not found.");
  }
  EXPECT_THROW(list_.GetData("Cost", 0), ERVFormFieldListException);
  // A field that exists but holds no value reads as 0; a missing field raises.
  EXPECT_EQ(list_.GetDataAsInteger("Price", 0), 0);
  list_.SetDataAsInteger("Price", 0, 42);
  EXPECT_EQ(list_.GetDataAsInteger("Price", 0), 42);
}

TEST_F(LinkListTest, CheckDataNamesFillsInBothMessages) {
  Add("Product", "Price");
  Add("Product", "price");
  Add("Product", "Cost");
  Add("Rates", "Cost");
  list_.SortAndMerge();
  std::vector<std::string> messages;
  list_.CheckDataNames(&messages);
  // Merging ignores the table, so Product.Cost and Rates.Cost meet in list 0, and the two
  // spellings of Price in list 1. The number after # is that list index.
  EXPECT_EQ(messages, (std::vector<std::string>{"Duplicate DataNames - #0 Product.Cost - Rates.Cost",
                                                "DataNames do not match - #1 Price - price"}));
  try {
    list_.CheckDataNames(nullptr);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "Duplicate DataNames - #0 Product.Cost - Rates.Cost\r\nDataNames do not match - #1 Price - price");
  }
}

TEST_F(LinkListTest, DefaultsNotifyAndModified) {
  TRVLink* a = Add("Product", "Price");
  a->SetDefaultString("9");
  TRVLink* b = Add("Product", "Price");
  Add("Product", "Cost");
  list_.SortAndMerge();
  // One link alone has a default, yet the other link of the field receives it too. Cost sorts
  // first, so Price is list 1.
  list_.ApplyDefaults();
  EXPECT_EQ(b->Data(), "9");
  EXPECT_TRUE(list_.GetLinkList(1)->IsModified());
  list_.ClearModified();
  EXPECT_FALSE(list_.GetLinkList(1)->IsModified());

  std::vector<std::string> events;
  list_.OnBeforeEnable = [&](TRVControlLinkList*) { events.push_back("before"); };
  list_.OnAfterEnable = [&](TRVControlLinkList*) { events.push_back("after"); };
  b->OnDataChange = [&](TRVLink*, const std::string& v) { events.push_back("show " + v); };
  // While notification is off the value is stored but not shown. EnableNotify then delivers it
  // once, between the two hooks.
  list_.DisableNotify();
  list_.SetData("7", "Price", 0);
  list_.EnableNotify();
  EXPECT_EQ(events, (std::vector<std::string>{"before", "show 7", "after"}));
  list_.ClearAllDefaults();
  EXPECT_EQ(a->DefaultString(), "");
}

}  // namespace
}  // namespace rv
