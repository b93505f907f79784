// The product selection without a display: which products may be checked,
// the group headers' states, shift ranges, cost cells and what OK leaves.
#include <gtest/gtest.h>

#include "client/ClientError.h"
#include "client/ProductSelection.h"

namespace rv {
namespace {

// Exercises TSelectionModel and the free purpose and cost functions on product lists built in
// memory. A case fills a list, lets Build derive groups and states for a purpose number, then
// sends row clicks, header clicks or cell text as a form would. Rows are numbered through the
// whole list and not per group, so in the grouped fixture row 4 is T1. Results are read from the
// model and, after Accept, from the caller's list as well.
TRVProduct MakeProduct(const std::string& model, bool inList, std::uint8_t quoteStatus = 0,
                       const std::string& category = {}) {
  TRVProduct p(model, "", "Name " + model);
  p.InList = inList;
  p.SetQuoteStatus(quoteStatus);
  p.Category = category;
  return p;
}

TEST(ProductSelectionTest, SelectableByPurposeCreatedAndQuoteStatus) {
  // Purpose 0 accepts created products whatever the status listed, purpose 12 ignores creation but
  // refuses statuses 1 and 2, and purpose 13 refuses those two and created products as well.
  // Purpose 7 takes a product that is not created.
  struct TCase {
    int Purpose;
    bool InList;
    std::uint8_t Status;
    bool Selectable;
  } cases[] = {
      {0, true, 0, true},    {0, false, 0, false}, {0, true, 1, true},   {0, true, 2, true},
      {7, false, 3, false},  {12, true, 0, true},  {12, false, 0, true}, {12, true, 1, false},
      {12, false, 2, false}, {12, true, 3, true},  {13, true, 0, false}, {13, false, 0, true},
      {13, false, 1, false}, {13, false, 2, false}, {13, false, 3, true}, {18, false, 0, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsSelectable(MakeProduct("A", c.InList, c.Status), SelectOptionsFor(c.Purpose)), c.Selectable)
        << "purpose " << c.Purpose << " created " << c.InList << " status " << int(c.Status);
  }
}

TEST(ProductSelectionTest, UnknownPurposeIsRefused) {
  TRVProductList list;
  list.AddCopy(MakeProduct("A", true));
  TSelectionModel model;
  EXPECT_THROW(model.Build(list, 14, false, nullptr), ERVClientError);
  // An assert and not an expectation, because the next statement dereferences the pointer.
  ASSERT_NE(FindSelectPurpose(10), nullptr);
  EXPECT_EQ(SelectInstructions(*FindSelectPurpose(10), ""),
            "Checkmark all the products to include in the batch\r\n(use shift+click to select a range of products)");
  EXPECT_EQ(SelectInstructions(*FindSelectPurpose(5), "Red"),
            "Checkmark all the products to be updated with the default value\r\n\"Red\"");
}

// Three groups by category: "Chairs" with two created products, "Lamps"
// with one created and one locked, "Tables" with nothing created.
class GroupedSelectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    list.AddCopy(MakeProduct("C1", true, 0, "Chairs"));
    list.AddCopy(MakeProduct("C2", true, 0, "Chairs"));
    list.AddCopy(MakeProduct("L1", true, 0, "Lamps"));
    list.AddCopy(MakeProduct("L2", true, 1, "Lamps"));
    list.AddCopy(MakeProduct("T1", false, 0, "Tables"));
    // Grouping by category on top of the model sort gives the fixed row order C1, C2, L1, L2, T1
    // on which the row numbers in the cases rely.
    list.SetSortOptions(TRVProductSortOptions::Of({psSortModel, psGroupCategory}));
  }
  TRVProductList list;
  TSelectionModel model;
};

TEST_F(GroupedSelectionTest, HeaderStatesAndClicks) {
  model.Build(list, 0, false, nullptr);
  ASSERT_EQ(model.Groups().size(), 3u);
  EXPECT_EQ(model.Groups()[2].Caption, "Tables");
  EXPECT_EQ(model.GroupState(0), TSelectionModel::gsNone);
  EXPECT_EQ(model.GroupState(2), TSelectionModel::gsNothingSelectable);
  model.ClickGroupCheck(0);
  EXPECT_EQ(model.GroupState(0), TSelectionModel::gsAll);
  // Row 1 is C2; unchecking it leaves only C1 checked, hence the mixed state.
  model.ClickRow(1, 0, false);
  EXPECT_EQ(model.GroupState(0), TSelectionModel::gsSome);
  // A click on a mixed header clears the group rather than completing it; only from the empty
  // state does it check the whole group.
  model.ClickGroupCheck(0);
  EXPECT_EQ(model.GroupState(0), TSelectionModel::gsNone);
  // Nothing selectable: the click does nothing, nor does Select All.
  model.ClickGroupCheck(2);
  model.SelectAll(true);
  EXPECT_FALSE(model.Product(4).Checked);
  EXPECT_EQ(model.GroupState(2), TSelectionModel::gsNothingSelectable);
  EXPECT_EQ(model.GroupState(1), TSelectionModel::gsAll);  // the locked one counts in purpose 0
}

TEST_F(GroupedSelectionTest, CurrentProductIsCheckedAndItsGroupOpens) {
  TRVProduct current("l1", "", "");
  // The current product "l1" matches the list's "L1", so the comparison ignores case. Its row is
  // 2, after the two chairs.
  model.Build(list, 0, false, &current);
  EXPECT_EQ(model.CurrentRow(), 2);
  EXPECT_TRUE(model.Product(2).Checked);
  EXPECT_TRUE(model.Groups()[1].Expanded);
  EXPECT_FALSE(model.Groups()[0].Expanded);
  // Opening the first group closes the second, which had been opened for the current product.
  model.ToggleGroup(0);
  EXPECT_TRUE(model.Groups()[0].Expanded);
  EXPECT_FALSE(model.Groups()[1].Expanded);
}

TEST(ProductSelectionTest, ShiftRangeUpwardThenDeselectClearsExactlyThoseRows) {
  TRVProductList list;
  for (int i = 0; i < 8; ++i) list.AddCopy(MakeProduct("P" + std::to_string(i), true));
  TSelectionModel model;
  // The list has no group option set, and the rows are reached through a single group with index
  // 0.
  model.Build(list, 6, false, nullptr);
  model.SelectAll(true);
  EXPECT_FALSE(model.ClickRow(5, 1, false));  // the anchor, no check toggled outside column 0
  // The return value reports the range and not a toggled check: it is true for this shift click
  // and false for the plain click in column 0 further down.
  EXPECT_TRUE(model.ClickRow(2, 1, true));
  // The range was drawn upward from 5 to 2, but it is stored with the lower row first.
  EXPECT_EQ(model.Groups()[0].RangeAnchor, 2);
  EXPECT_EQ(model.Groups()[0].RangeEnd, 5);
  // Both ends belong to the range, so rows 2, 3, 4 and 5 are cleared while 0, 1, 6 and 7 keep the
  // check from SelectAll.
  model.ApplyRange(false);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(model.Product(row).Checked, row < 2 || row > 5) << row;
  // A plain click drops the range.
  EXPECT_FALSE(model.ClickRow(3, 0, false));
  EXPECT_FALSE(model.HasRange(0));
}

TEST(ProductSelectionTest, CostCellTexts) {
  // A slot is the prefix, RndVisible and RndData. With one float decimal, RndVisible 0 and RndData
  // 6 the text gets 1 + 6 = 7 decimals. Halves round away from zero on either side, and 9.995
  // carries over into 10.00.
  struct TCase {
    const char* Text;
    TCostSlot Slot;
    int DecFloat, DecCurrency;
    const char* Shown;
  } cases[] = {
      {"12.5", {'$', 2, 6}, 0, 2, "$12.5000"},
      {"12.5", {0, 0, 6}, 1, 2, "12.5000000"},  // RndVisible 0: float decimals + RndData
      {"12.5", {0, 0, 0}, 1, 2, "12.5000"},     // RndData 0 too: currency decimals + 2
      {"2.675", {0, 2, 6}, 0, 0, "2.68"},       // on the decimal digits, not a double
      {"-2.675", {0, 2, 6}, 0, 0, "-2.68"},
      {"9.995", {0, 2, 6}, 0, 0, "10.00"},
      {"", {'$', 2, 6}, 0, 2, ""},
      {"abc", {'$', 2, 6}, 0, 2, "abc"},  // shown, never raised while painting
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatCostCell(c.Text, c.Slot, c.DecFloat, c.DecCurrency), c.Shown) << c.Text;
  // Rounding for storage follows RndData, here 2, and not the decimals shown.
  EXPECT_EQ(RoundCostCell("2.675", {0, 2, 2}, 0), "2.68");
  // Trailing zeros are dropped, so the same cost typed with more zeros gives the same text.
  EXPECT_EQ(RoundCostCell("1.5000", {0, 2, 6}, 0), "1.5");
  // A negative value that rounds to nothing loses its minus sign too, so no "-0" is left in the
  // cell.
  EXPECT_EQ(RoundCostCell("-0.001", {0, 2, 2}, 0), "0");
  // Here a text that is no number raises an error, whereas FormatCostCell passes such a text
  // through.
  EXPECT_THROW(RoundCostCell("1,5x", {0, 2, 6}, 0), ERVClientError);
}

TEST(ProductSelectionTest, CostKeys) {
  // Caret is the position at which the key would be inserted. A minus is taken only at 0 and only
  // once, a point only once, and a digit is refused in front of an existing minus: "-1" with 5 at
  // 0 would become "5-1".
  struct TCase {
    const char* Text;
    int Caret;
    char Key;
    bool Taken;
  } cases[] = {
      {"", 0, '-', true},   {"12", 0, '-', true},  {"12", 1, '-', false}, {"-12", 0, '-', false},
      {"12", 2, '.', true}, {"1.2", 3, '.', false}, {"1.2", 3, '5', true}, {"-1", 0, '5', false},
      {"1", 1, 'a', false}, {"1", 1, ',', false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AcceptCostKey(c.Text, c.Caret, c.Key), c.Taken) << c.Text << " " << c.Caret << " " << c.Key;
  EXPECT_FALSE(IsCostText("1-2"));
  EXPECT_FALSE(IsCostText("-"));
  EXPECT_TRUE(IsCostText("-.5"));
}

TEST(ProductSelectionTest, OkUnchecksCreatedProductsWithUnchangedCosts) {
  TRVProductList list;
  // Spelling out the first pair fixes the element type, to which the shorter entries then convert.
  for (auto [model, inList] : {std::pair{"A", true}, {"B", true}, {"C", false}, {"D", true}}) {
    TRVProduct p = MakeProduct(model, inList);
    p.CostFOB = "10";
    p.CostDomestic = "12";
    list.AddCopy(p);
  }
  TSelectionModel model;
  model.Build(list, kPurposeCreateModify, false, nullptr);
  model.ClickRow(0, 0, false);                      // A checked, unchanged
  // Column 0 is the check and column 2 the domestic cost, so the 12 becomes 14.5 here.
  EXPECT_TRUE(model.SetCellText(1, 2, "14.5"));     // B: typing checks it
  EXPECT_FALSE(model.SetCellText(1, 1, "1-4"));     // no cost: refused
  model.ClickRow(2, 0, false);                      // C uncreated, unchanged
  // A is created and its costs did not change, so its check is dropped. C has equal costs too but
  // is not created yet and stays checked. D was never touched.
  model.Accept();
  EXPECT_FALSE(model.Product(0).Checked);
  EXPECT_TRUE(model.Product(1).Checked);
  EXPECT_EQ(model.Product(1).CostDomestic, "14.5");
  EXPECT_TRUE(model.Product(2).Checked);
  EXPECT_FALSE(model.Product(3).Checked);
  // The caller's list holds the answer.
  EXPECT_EQ(list.Find("B", "")->CostDomestic, "14.5");
}

TEST(ProductSelectionTest, CostSlotsFollowCreation) {
  TRVProductList list;
  list.AddCopy(MakeProduct("A", true));
  list.AddCopy(MakeProduct("B", false));
  TSelectionModel model;
  model.Build(list, kPurposeCreateModify, false, nullptr);
  model.SetSlot(0, {'M', 2, 6});
  model.SetSlot(3, {'R', 2, 6});
  model.SetSlot(2, {'I', 2, 6});
  // In column 1 the created A uses slot 3 and the uncreated B slot 0. Column 3 of A still reads
  // slot 2, so the shift by three does not apply to that column.
  EXPECT_EQ(model.SlotOf(0, 1).Prefix, 'R');
  EXPECT_EQ(model.SlotOf(1, 1).Prefix, 'M');
  EXPECT_EQ(model.SlotOf(0, 3).Prefix, 'I');
  EXPECT_EQ(model.FindRow("b", ""), 1);
}

}  // namespace
}  // namespace rv
