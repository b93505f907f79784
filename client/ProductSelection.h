// The product selection model behind the check-list dialog with which the
// user picks products for a bulk command: the purposes with their texts and
// rules, which products may be checked, the groups with their tri-state
// headers, shift ranges, the cost columns of the create/modify purpose and
// what OK and Cancel leave in the products.  The dialog only shows this.
//
// Products are held as the shared entries of the caller's list, so every
// Checked flag and typed cost lands in the caller's copy.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Products.h"

namespace rv {

// Which products a grid lets the user check (a set of these bits).
enum TSelectOption : std::uint8_t {
  soNoCosts = 1 << 0,
  soNoUncreated = 1 << 1,
  soNoCreated = 1 << 2,
  soNoLocked = 1 << 3,
  soNoQuoted = 1 << 4,
};

inline constexpr int kPurposeCreateModify = 12;
inline constexpr int kPurposeCreate = 13;

struct TSelectPurpose {
  int Purpose;
  const char* Caption;
  const char* Instructions;
  bool RangeHint;  // the instructions continue with the shift+click line
  const char* OkCaption;
  const char* Verb;  // in the message shown when nothing is available
};

// nullptr for a purpose no command uses.
const TSelectPurpose* FindSelectPurpose(int purpose);
// The instructions of a purpose, with the range line or the default text.
std::string SelectInstructions(const TSelectPurpose& purpose, const std::string& defaultText);
std::uint8_t SelectOptionsFor(int purpose);
bool IsSelectable(const TRVProduct& product, std::uint8_t options);

// A product's pair as one key ignoring case: model, $1F, dash, $1F.
std::string ProductPairKey(const std::string& modelNumber, const std::string& dashCode);

// "Model (Dash) : Name", or "Model : Name" without a dash code.
std::string ProductLabel(const TRVProduct& product);

enum class TSelectGrouping { None, Category, User, Batch, QuoteStatus };
TSelectGrouping GroupingOf(TRVProductSortOptions options);
std::string GroupNameOf(const TRVProduct& product, TSelectGrouping grouping);

// The display format of one cost column, read from a sheet's float control.
struct TCostSlot {
  char Prefix = 0;  // 0 for none
  int RndVisible = 2;
  int RndData = 6;
  friend bool operator==(const TCostSlot&, const TCostSlot&) = default;
};
// Slots 0-2 the master sheet's FOB, Domestic and Internal; 3-4 the retailer
// sheet's FOB and Domestic.
inline constexpr int kCostSlotCount = 5;

// A cost as typed: an optional "-" in front, digits and at most one ".",
// with at least one digit.
bool IsCostText(std::string_view text);
// The text rounded half away from zero to the given decimals on its decimal
// digits (not through a binary double), written with exactly that many.
// The text must pass IsCostText.
std::string RoundDecimalText(std::string_view text, int decimals);
// The cost shown in a cell: nothing for an empty text, the text as it is
// when it is no number, else the slot's prefix and the rounded number.
std::string FormatCostCell(std::string_view text, const TCostSlot& slot, int decimalsFloat, int decimalsCurrency);
// The cell after it was selected: rounded to decimalsFloat + RndData and
// written as its shortest decimal text.  Raises ERVClientError for a text
// that is no number.
std::string RoundCostCell(std::string_view text, const TCostSlot& slot, int decimalsFloat);
// Whether a key typed at caret (0-based) into a cost cell holding text is
// taken: digits anywhere, "." once, "-" only in front and only once.
bool AcceptCostKey(std::string_view text, int caret, char key);

class TSelectionModel {
public:
  struct TGroup {
    std::string Caption;  // empty for the one grid of an ungrouped list
    int First = 0;        // rows [First, First + Count)
    int Count = 0;
    bool Expanded = false;
    int RangeAnchor = -1;  // rows within the group
    int RangeEnd = -1;
  };
  // Group check states.
  enum : int { gsNone = 0, gsAll = 1, gsSome = 2, gsNothingSelectable = 3 };

  // Sorts the list by its sort options, fills the rows and groups, checks
  // the current product when given; purpose must be one FindSelectPurpose
  // knows (ERVClientError otherwise).
  void Build(TRVProductList& products, int purpose, bool plainOrder, const TRVProduct* currentProduct);

  int Purpose() const { return purpose_; }
  std::uint8_t Options() const { return options_; }
  bool Grouped() const { return grouping_ != TSelectGrouping::None; }
  bool CostsShown() const { return !(options_ & soNoCosts); }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  TRVProduct& Product(int row) const { return *rows_.at(row).Product; }
  const std::vector<TGroup>& Groups() const { return groups_; }
  int GroupOfRow(int row) const;
  // The row of the current product Build found, -1 when none.
  int CurrentRow() const { return currentRow_; }

  int GroupState(int group) const;
  // Header check area: 0 becomes all, all or some become none; a group
  // with nothing selectable ignores the click.
  void ClickGroupCheck(int group);
  // Accordion: the group opens unless it was open, every other one closes;
  // every range is cleared.
  void ToggleGroup(int group);
  void SelectAll(bool checked);

  // A left click on row (of the whole list) in column; true when a range
  // is now marked in the row's group.
  bool ClickRow(int row, int column, bool shift);
  bool HasRange(int group) const;
  // Every open group (or the only grid) with a range: each selectable row
  // of it takes checked.
  void ApplyRange(bool checked);

  // The two editable cost cells (columns 1 and 2) and the shown internal
  // cost (column 3) of a row, and the slot that formats each.
  std::string CellText(int row, int column) const;
  std::string CellDisplay(int row, int column) const;
  const TCostSlot& SlotOf(int row, int column) const;
  void SetSlot(int slot, const TCostSlot& value) { slots_.at(slot) = value; }
  void ResetColumnModes();
  // Rounds the cell as selecting it does (ERVClientError for no number).
  void RoundCell(int row, int column);
  // A typed cell text: refused (false) for a text that is no cost; a
  // changed FOB or Domestic cost checks an unchecked product.
  bool SetCellText(int row, int column, const std::string& text);

  // The row of the last product with the pair (ignoring case), -1.
  int FindRow(const std::string& modelNumber, const std::string& dashCode) const;

  // OK: in the create/modify purpose a checked created product whose cost
  // cells are unchanged is unchecked; other checked ones take the cells.
  void Accept();
  // Cancel: every selectable product is unchecked.
  void Reject() { SelectAll(false); }

private:
  struct TRow {
    std::shared_ptr<TRVProduct> Product;
    std::string Cells[2];  // FOB and Domestic as shown for editing
  };
  void SortList(TRVProductList& products, bool plainOrder) const;
  bool Selectable(int row) const { return IsSelectable(Product(row), options_); }
  void SetGroupChecked(int group, bool checked);
  bool GroupVisible(int group) const;

  int purpose_ = 0;
  std::uint8_t options_ = soNoCosts | soNoUncreated;
  TSelectGrouping grouping_ = TSelectGrouping::None;
  std::vector<TRow> rows_;
  std::vector<TGroup> groups_;
  std::vector<int> groupOfRow_;
  int currentRow_ = -1;
  std::vector<TCostSlot> slots_ = std::vector<TCostSlot>(kCostSlotCount);
};

}  // namespace rv
