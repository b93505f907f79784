/*
 * Turns a product list into sorted rows and groups, tracks which rows are checked or marked as a
 * range, and rounds and formats costs as decimal text. Build comes first: it takes the options
 * from the purpose and the grouping from the list, sorts, and fills rows_, groups_ and
 * groupOfRow_, on whose indexes the other methods rely. Checks go straight into the shared
 * products, while typed costs wait in each row's Cells until Accept copies them. Clicks, group
 * headers and ranges all pass through Selectable, so they leave rows that the purpose rules out as
 * they are.
 */
#include "client/ProductSelection.h"

#include <algorithm>
#include <cassert>

#include "client/ClientError.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Looked up by the Purpose number, not by position: the numbers skip 14, so an index into the
// table would go wrong after 13.
constexpr TSelectPurpose kPurposes[] = {
    {0, "Select Products to Print", "Checkmark all the products to be printed", true, "Print Selected Products",
     "print"},
    {1, "Select Products for Excel Output",
     "Checkmark all the products to output into a Microsoft Excel (.xls) file", true,
     "Output Selected Products to Excel", "output to Excel"},
    {2, "Select Products for Adobe Acrobat Output",
     "Checkmark all the products to output into an Adobe Acrobat (.pdf) file", true,
     "Output Selected Products to Acrobat", "output to PDF"},
    {3, "Select Products for XML Output", "Checkmark all the products to output into an XML file", true,
     "Output Selected Products to XML", "output to XML"},
    {4, "Select Products to Review", "Checkmark all the products to be reviewed", true, "Review Selected Products",
     "review"},
    {5, "Apply Default to Products", "Checkmark all the products to be updated with the default value", false,
     "Apply Default to Selected Products", "apply defaults"},
    {6, "Select Products for Report", "Checkmark all the products to include in the report", true,
     "Generate Report", "report"},
    {7, "Select Products to Delete", "Checkmark all the products to delete", true, "Delete Selected Products",
     "delete"},
    {8, "Select Products to Set Status", "Checkmark all the products to set status", true,
     "Set Status for Selected Products", "set status"},
    {9, "Select Products to Add Decimal Places", "Checkmark all the products to add decimal places", true,
     "Add Decimals to Selected Products", "add decimal places"},
    {10, "Select Products for Batch", "Checkmark all the products to include in the batch", true,
     "Add Selected Products to Batch", "add to batch"},
    {11, "Select Products for Batch", "Checkmark all the products to include in the batch", true,
     "Add Selected Products to Batch", "add to batch"},
    {12, "Create / Modify Multiple Products",
     "Checkmark all products to be created or modified. Set the FOB and Domestic costs as required for each "
     "product. Note that Internal cost is for your reference only, and does not appear on submitted quotes.",
     false, "Create/Modify Selected Products", ""},
    {13, "Create Multiple Products", "Checkmark all products to be created", true, "Create Selected Products", ""},
    {15, "Select Products to Load from XML", "Checkmark all the products to load from XML file", true,
     "Load Selected Products from XML", "load from XML"},
    {16, "Select Products for Text Output", "Checkmark all the products to output to a text file(s)", true,
     "Output Selected Products to Text", "output to Text file"},
    {17, "Select Products to Update Rates", "Checkmark all the products to update with loads and rates", true,
     "Update Rates for Selected Products", "select"},
    {18, "Select Products to Update from Master", "Checkmark all the products to update from master", true,
     "Update Products from Master", "select"},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Drops trailing zeros of the fraction, and the point when nothing is left
// behind it; "-0" becomes "0".
std::string ShortestDecimal(std::string text) {
  // Without a point the zeros belong to the number: "100" stays as it is, while "2.500" becomes
  // "2.5" and "3.000" becomes "3".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

const TSelectPurpose* FindSelectPurpose(int purpose) {
  for (const TSelectPurpose& p : kPurposes)
    if (p.Purpose == purpose) return &p;
  return nullptr;
}

std::string SelectInstructions(const TSelectPurpose& purpose, const std::string& defaultText) {
  std::string text = purpose.Instructions;
  // Purpose 5 returns early with the default text in quotes, so it would not get the range line
  // even with RangeHint set.
  if (purpose.Purpose == 5) return text + "\r\n\"" + defaultText + "\"";
  if (purpose.RangeHint) text += "\r\n(use shift+click to select a range of products)";
  return text;
}

// The create/modify purpose alone shows costs and accepts both created and uncreated products;
// creating accepts only uncreated ones, and the remaining purposes only created ones, whatever
// their status.
std::uint8_t SelectOptionsFor(int purpose) {
  if (purpose == kPurposeCreateModify) return soNoLocked | soNoQuoted;
  if (purpose == kPurposeCreate) return soNoCosts | soNoCreated | soNoLocked | soNoQuoted;
  return soNoCosts | soNoUncreated;
}

// Status 1 is Locked and 2 is Quoted, as in GroupNameOf. After the status, InList decides which of
// the created and uncreated bits applies.
bool IsSelectable(const TRVProduct& product, std::uint8_t options) {
  const std::uint8_t status = product.GetQuoteStatus();
  if (status == 1 && (options & soNoLocked)) return false;
  if (status == 2 && (options & soNoQuoted)) return false;
  return product.InList ? !(options & soNoCreated) : !(options & soNoUncreated);
}

// The separator keeps pairs apart that would otherwise run together: model "AB" with dash "C" and
// model "A" with dash "BC" give different keys.
std::string ProductPairKey(const std::string& modelNumber, const std::string& dashCode) {
  return UpperCase(modelNumber) + '\x1f' + UpperCase(dashCode) + '\x1f';
}

std::string ProductLabel(const TRVProduct& product) {
  if (product.DashCode.empty()) return product.ModelNumber + " : " + product.ProductName;
  return product.ModelNumber + " (" + product.DashCode + ") : " + product.ProductName;
}

// The first match wins when several group options are set, so category goes before user, batch and
// status.
TSelectGrouping GroupingOf(TRVProductSortOptions options) {
  if (options.Has(psGroupCategory)) return TSelectGrouping::Category;
  if (options.Has(psGroupUser)) return TSelectGrouping::User;
  if (options.Has(psGroupBatch)) return TSelectGrouping::Batch;
  if (options.Has(psGroupStatus)) return TSelectGrouping::QuoteStatus;
  return TSelectGrouping::None;
}

// Products without a value share a named group such as "No Category", so an empty caption is left
// to the ungrouped list.
std::string GroupNameOf(const TRVProduct& product, TSelectGrouping grouping) {
  auto orDefault = [](const std::string& text, const char* none) { return text.empty() ? std::string(none) : text; };
  switch (grouping) {
    case TSelectGrouping::Category: return orDefault(product.Category, "No Category");
    case TSelectGrouping::User: return orDefault(product.LastAuthor, "No User");
    case TSelectGrouping::Batch: return orDefault(product.BatchNumber, "No Batch");
    case TSelectGrouping::QuoteStatus:
      switch (product.GetQuoteStatus()) {
        case 1: return "Locked";
        case 2: return "Quoted";
        case 3: return "Work In Progress";
        default: return "No Status";
      }
    case TSelectGrouping::None: break;
  }
  return {};
}

// Takes "5.", ".5" and "-.5"; refuses "", "-", "." and "1e3". There is no trimming here, so a text
// with blanks around it is refused too.
bool IsCostText(std::string_view text) {
  std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Works on the digits as text, so long numbers neither overflow nor pick up binary error. "-1.995"
// to 2 decimals: the sign is set aside, the third fraction digit 5 asks for a round up, "199" is
// carried to "200", and the result is "-2.00".
std::string RoundDecimalText(std::string_view text, int decimals) {
  assert(IsCostText(text));
  // A negative count rounds to a whole number, as 0 does.
  decimals = std::max(decimals, 0);
  const bool negative = text[0] == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  std::string whole(text.substr(0, point));
  std::string fraction = point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
  if (whole.empty()) whole = "0";
  // Decided before the resize below cuts off the deciding digit. The same resize pads a short
  // fraction with zeros.
  const bool roundUp = static_cast<int>(fraction.size()) > decimals && fraction[decimals] >= '5';
  fraction.resize(decimals, '0');
  // The digits as one number, carried from the right on a round up.
  std::string digits = whole + fraction;
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    // Every digit was a 9, so the number grows by one place: "9.99" to 1 decimal has the digits
    // "99", which become "100" and then "10.0".
    if (i < 0) digits.insert(digits.begin(), '1');
    else ++digits[i];
  }
  std::string result = digits.substr(0, digits.size() - decimals);
  // Strips leading zeros but leaves at least one digit: "007" becomes "7" and "000" becomes "0".
  result.erase(0, std::min(result.find_first_not_of('0'), result.size() - 1));
  if (decimals > 0) result += "." + digits.substr(digits.size() - decimals);
  // A value rounded to zero loses its sign: "-0.004" to 2 decimals is "0.00".
  const bool zero = result.find_first_not_of("0.") == std::string::npos;
  return (negative && !zero ? "-" : "") + result;
}

std::string FormatCostCell(std::string_view text, const TCostSlot& slot, int decimalsFloat, int decimalsCurrency) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return {};
  // A stored text that is no number is shown as it is: painting never
  // raises.  Selecting the cell reports it.
  if (!IsCostText(trimmed)) return trimmed;
  int decimals;
  // A positive RndVisible wins and counts from the currency decimals. Without it RndData counts
  // from the float decimals, and with neither set the currency decimals plus 2 are used. With 2
  // currency decimals and RndVisible 2, "1.5" is shown as "1.5000".
  if (slot.RndVisible > 0) decimals = decimalsCurrency + slot.RndVisible;
  else if (slot.RndData <= 0) decimals = decimalsCurrency + 2;
  else decimals = decimalsFloat + slot.RndData;
  std::string shown = RoundDecimalText(trimmed, decimals);
  if (slot.Prefix) shown.insert(shown.begin(), slot.Prefix);
  return shown;
}

// A blank cell comes back untouched. With 6 decimals in all, "1.2345678" becomes "1.234568", and
// "1.5" is padded to "1.500000" and then shortened to "1.5" again.
std::string RoundCostCell(std::string_view text, const TCostSlot& slot, int decimalsFloat) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return std::string(text);
  if (!IsCostText(trimmed)) throw ERVClientError(0, "Cost Grid Cell Rounding Error. Not a float value.");
  return ShortestDecimal(RoundDecimalText(trimmed, decimalsFloat + slot.RndData));
}

bool AcceptCostKey(std::string_view text, int caret, char key) {
  // With the caret in front of a leading "-", a digit or point would land before the sign, so both
  // are refused there.
  if (IsDigit(key)) return !(caret == 0 && !text.empty() && text[0] == '-');
  if (key == '.') return text.find('.') == std::string_view::npos && !(caret == 0 && !text.empty() && text[0] == '-');
  if (key == '-') return caret == 0 && (text.empty() || text[0] != '-');
  return false;
}

// ---- TSelectionModel ----

void TSelectionModel::SortList(TRVProductList& products, bool plainOrder) const {
  // Grouped lists must be sorted by their group, because Build starts a new group whenever the
  // name changes from one row to the next. The created and uncreated arrangements apply only to an
  // ungrouped list, and plainOrder turns them off.
  switch (grouping_) {
    case TSelectGrouping::Category: products.SortByCategory(); return;
    case TSelectGrouping::User: products.SortByUser(); return;
    case TSelectGrouping::Batch: products.SortByBatch(); return;
    case TSelectGrouping::QuoteStatus: products.SortByQuoteStatus(); return;
    case TSelectGrouping::None: break;
  }
  const TRVProductSortOptions options = products.SortOptions();
  if (!plainOrder && options.Has(psArrangeCreated)) products.SortInListFirst();
  else if (!plainOrder && options.Has(psArrangeUncreated)) products.SortInListLast();
  else if (options.Has(psSortName)) products.SortByName();
  else products.SortByModelDash();
}

void TSelectionModel::Build(TRVProductList& products, int purpose, bool plainOrder,
                            const TRVProduct* currentProduct) {
  // Checked before anything is changed, so a refused purpose leaves the former rows and groups in
  // place.
  if (!FindSelectPurpose(purpose))
    throw ERVClientError(0, "The product selection has no purpose " + std::to_string(purpose) + ".");
  purpose_ = purpose;
  options_ = SelectOptionsFor(purpose);
  // Must be set before SortList, which chooses its order by grouping_.
  grouping_ = GroupingOf(products.SortOptions());
  SortList(products, plainOrder);
  rows_.clear();
  groups_.clear();
  groupOfRow_.clear();
  currentRow_ = -1;
  for (const std::shared_ptr<TRVProduct>& product : products.Snapshot()) {
    const std::string name = GroupNameOf(*product, grouping_);
    // Names are compared ignoring case, so "Toys" and "TOYS" next to each other share a group. An
    // ungrouped list gets a single group for all rows, and an empty list gets none.
    if (groups_.empty() || (Grouped() && !SameText(groups_.back().Caption, name))) {
      // The product's row is added further down, so RowCount() is still the index of the group's
      // first row. The one group of an ungrouped list starts expanded.
      groups_.push_back({name, RowCount(), 0, !Grouped(), -1, -1});
    }
    ++groups_.back().Count;
    groupOfRow_.push_back(static_cast<int>(groups_.size()) - 1);
    // The cells are working copies of the costs; the product keeps its own until Accept.
    rows_.push_back({product, {product->CostFOB, product->CostDomestic}});
    // Should the list hold the pair more than once, each match is checked and the last one becomes
    // the current row.
    if (currentProduct && SameText(product->ModelNumber, currentProduct->ModelNumber) &&
        SameText(product->DashCode, currentProduct->DashCode)) {
      product->Checked = true;
      currentRow_ = RowCount() - 1;
    }
  }
  // Opens the current product's group so that its row can be seen; the other groups stay closed.
  if (currentRow_ >= 0 && Grouped()) groups_[groupOfRow_[currentRow_]].Expanded = true;
}

int TSelectionModel::GroupOfRow(int row) const { return groupOfRow_.at(row); }

int TSelectionModel::GroupState(int group) const {
  const TGroup& g = groups_.at(group);
  int selectable = 0, checked = 0;
  for (int row = g.First; row < g.First + g.Count; ++row) {
    if (Selectable(row)) ++selectable;
    if (Product(row).Checked) ++checked;
  }
  // Tested first, so that a group with nothing to check is not taken for an unchecked one. With 3
  // selectable rows, 1 checked gives gsSome and 3 give gsAll.
  if (selectable == 0) return gsNothingSelectable;
  if (checked == 0) return gsNone;
  return checked < selectable ? gsSome : gsAll;
}

void TSelectionModel::SetGroupChecked(int group, bool checked) {
  const TGroup& g = groups_.at(group);
  for (int row = g.First; row < g.First + g.Count; ++row)
    if (Selectable(row)) Product(row).Checked = checked;
}

void TSelectionModel::ClickGroupCheck(int group) {
  const int state = GroupState(group);
  if (state == gsNothingSelectable) return;
  SetGroupChecked(group, state == gsNone);
}

void TSelectionModel::ToggleGroup(int group) {
  // Read before the loop, which overwrites Expanded for this group as well.
  const bool open = !groups_.at(group).Expanded;
  for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
    groups_[g].Expanded = (g == group) && open;
    groups_[g].RangeAnchor = groups_[g].RangeEnd = -1;
  }
}

void TSelectionModel::SelectAll(bool checked) {
  for (int g = 0; g < static_cast<int>(groups_.size()); ++g)
    if (GroupState(g) != gsNothingSelectable) SetGroupChecked(g, checked);
}

// Ranges are kept per group, in rows counted from the group's first. A plain click sets the anchor
// and drops the old range; a shift click before any plain click in the group does the same.
bool TSelectionModel::ClickRow(int row, int column, bool shift) {
  TGroup& g = groups_.at(GroupOfRow(row));
  const int local = row - g.First;
  if (shift && g.RangeAnchor >= 0) {
    // Swapped so that the anchor is never above the end, as the range loops need. With the anchor
    // at 4, a shift click on 2 marks 2 to 4; a further one on 6 then marks 2 to 6, because 2 is
    // now the anchor.
    if (local < g.RangeAnchor) {
      g.RangeEnd = g.RangeAnchor;
      g.RangeAnchor = local;
    } else {
      g.RangeEnd = local;
    }
  } else {
    g.RangeAnchor = local;
    g.RangeEnd = -1;
  }
  // Only column 0 changes checks; a click on a cost cell still moves the range.
  if (Selectable(row) && column == 0) {
    TRVProduct& product = Product(row);
    product.Checked = !product.Checked;
    if (HasRange(GroupOfRow(row))) {
      // The whole range takes the clicked row's new state instead of each row being flipped, so a
      // mixed range ends up uniform.
      for (int r = g.First + g.RangeAnchor; r <= g.First + g.RangeEnd; ++r)
        if (Selectable(r)) Product(r).Checked = product.Checked;
    }
  }
  return HasRange(GroupOfRow(row));
}

bool TSelectionModel::HasRange(int group) const {
  const TGroup& g = groups_.at(group);
  return g.RangeAnchor >= 0 && g.RangeEnd >= 0;
}

bool TSelectionModel::GroupVisible(int group) const { return !Grouped() || groups_.at(group).Expanded; }

void TSelectionModel::ApplyRange(bool checked) {
  for (int group = 0; group < static_cast<int>(groups_.size()); ++group) {
    // A closed group's range is passed over, so rows the user cannot see are not changed.
    if (!GroupVisible(group) || !HasRange(group)) continue;
    const TGroup& g = groups_[group];
    for (int r = g.First + g.RangeAnchor; r <= g.First + g.RangeEnd; ++r)
      if (Selectable(r)) Product(r).Checked = checked;
  }
}

std::string TSelectionModel::CellText(int row, int column) const {
  if (column == 1 || column == 2) return rows_.at(row).Cells[column - 1];
  if (column == 3) return Product(row).CostInternal;
  return ProductLabel(Product(row));
}

const TCostSlot& TSelectionModel::SlotOf(int row, int column) const {
  if (column == 3) return slots_[2];
  // A created product uses the retailer sheet's slots, an uncreated one the master's: Domestic is
  // slot 3 + 1 = 4 for the first and 0 + 1 = 1 for the second. Internal has only the master's slot
  // 2.
  const int base = Product(row).InList ? 3 : 0;
  return slots_[base + (column == 2 ? 1 : 0)];
}

std::string TSelectionModel::CellDisplay(int row, int column) const {
  if (column == 0) return CellText(row, 0);
  const TRVProduct& product = Product(row);
  return FormatCostCell(CellText(row, column), SlotOf(row, column), product.DecimalPlacesFloat,
                        product.DecimalPlacesCurrency);
}

void TSelectionModel::ResetColumnModes() { slots_.assign(kCostSlotCount, TCostSlot{}); }

// Changes only the working cell, neither the product's cost nor its check. Columns other than FOB
// and Domestic are ignored.
void TSelectionModel::RoundCell(int row, int column) {
  if (column != 1 && column != 2) return;
  std::string& cell = rows_.at(row).Cells[column - 1];
  cell = RoundCostCell(cell, SlotOf(row, column), Product(row).DecimalPlacesFloat);
}

bool TSelectionModel::SetCellText(int row, int column, const std::string& text) {
  if (column != 1 && column != 2) return false;
  if (!Selectable(row)) return false;
  // An empty text is accepted and clears the cost.
  if (!text.empty() && !IsCostText(text)) return false;
  std::string& cell = rows_.at(row).Cells[column - 1];
  // Leaving a cell with the same text succeeds without checking the product; only a real change
  // does that.
  if (cell == text) return true;
  cell = text;
  Product(row).Checked = true;
  return true;
}

int TSelectionModel::FindRow(const std::string& modelNumber, const std::string& dashCode) const {
  // Searched from the end, so the last of several equal pairs is found, the same one Build takes
  // as current row.
  for (int row = RowCount() - 1; row >= 0; --row)
    if (SameText(Product(row).ModelNumber, modelNumber) && SameText(Product(row).DashCode, dashCode)) return row;
  return -1;
}

void TSelectionModel::Accept() {
  // For the other purposes the Checked flags are the whole result, and the costs stay as they
  // were.
  if (purpose_ != kPurposeCreateModify) return;
  for (TRow& row : rows_) {
    TRVProduct& product = *row.Product;
    if (!product.Checked) continue;
    // Compared as text, so "1.50" against "1.5" counts as a change. With equal costs a created
    // product has nothing to modify and is unchecked, while an uncreated one stays checked because
    // it is still to be created. Costs typed for a product that was unchecked afterwards are not
    // copied.
    if (row.Cells[0] == product.CostFOB && row.Cells[1] == product.CostDomestic) {
      if (product.InList) product.Checked = false;
    } else {
      product.CostFOB = row.Cells[0];
      product.CostDomestic = row.Cells[1];
    }
  }
}

}  // namespace rv
