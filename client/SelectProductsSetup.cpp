/*
 * Fills a TSelectSetup in one pass, from the candidate products through availability and the
 * starting check marks to, for create/modify alone, the costs. PrepareSelectProducts drives it and
 * asks the host for every outside fact, so the helpers above it work on copies and leave the
 * current product list alone. The cost part writes into the copies already stored in
 * setup.Products, which is why it runs last. Product pairs are matched by model number and dash
 * code throughout, first row by row and then through an index where query answers are joined to
 * products.
 */
#include "client/SelectProductsSetup.h"

#include <algorithm>
#include <unordered_map>

#include "client/ClientError.h"
#include "platform/db/FieldTypes.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Each name serves both as a sheet link and as the column looked up in the query's answer, so one
// spelling has to fit both.
constexpr const char* kCostFOB = "Cost_FOB";
constexpr const char* kCostDomestic = "Cost_Domestic";
constexpr const char* kCostInternal = "Cost_Internal";
constexpr const char* kDecimalsFloat = "stdDecimalPlacesFloat";
constexpr const char* kDecimalsCurrency = "stdDecimalPlacesCurrency";

bool SamePair(const TRVProduct& a, const std::string& modelNumber, const std::string& dashCode) {
  return SameText(a.ModelNumber, modelNumber) && SameText(a.DashCode, dashCode);
}

bool InPairs(const TRVProduct& product, const std::vector<TRVModelDash>& pairs) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [&](const TRVModelDash& p) { return SamePair(product, p.ModelNumber, p.DashCode); });
}

// Returns copies, so later changes to Checked, ReviewState or the costs do not reach the current
// list. An empty batch means no filter: with fromBatch set but no batch products, the whole
// current list comes back.
std::vector<TRVProduct> Candidates(TSelectSetupHost& host, bool fromBatch) {
  std::vector<TRVProduct> out;
  const auto items = host.CurrentProducts().Snapshot();
  const std::vector<TRVModelDash> batch = fromBatch ? host.BatchProducts() : std::vector<TRVModelDash>{};
  for (const auto& product : items)
    if (batch.empty() || InPairs(*product, batch)) out.push_back(*product);
  return out;
}

// Create needs at least one product with InList false; the purposes other than create and
// create/modify need at least one with InList true. Create/modify is also satisfied by a linked
// FOB or domestic cost, since existing products can then be modified: three candidates, all
// InList, pass with Cost_FOB linked and fail without either link. A linked internal cost does not
// count here.
bool IsAvailable(int purpose, const std::vector<TRVProduct>& candidates, const TSelectSheetFacts& active) {
  if (candidates.empty()) return false;
  if (purpose == kPurposeCreateModify && (active.HasLink(kCostFOB) || active.HasLink(kCostDomestic))) return true;
  const bool wantCreated = purpose != kPurposeCreateModify && purpose != kPurposeCreate;
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](const TRVProduct& p) { return p.InList == wantCreated; });
}

// One query's answer, its rows found by position first (both are in key
// order) and by a key index built on the first miss.
class TCostRows {
public:
  // The key columns are looked up once, here, so the query must have filled the grid before this
  // object is built. FindField reads grid_, which therefore has to stay declared ahead of the two
  // column members.
  explicit TCostRows(TRVDataGrid& grid)
      : grid_(grid), modelCol_(FindField("ModelNumber")), dashCol_(FindField("DashCode")) {}
  // The two key columns alone carry nothing to take over, so a third column is required. A grid
  // left without columns fails the same test.
  bool HasFields() const { return grid_.ColumnCount() > 2 && modelCol_ >= 0 && dashCol_ >= 0; }
  // Answers the row of the product, or -1 when the grid has none. A position outside the grid,
  // such as -1, skips the quick test and goes to the index.
  int RowOf(int position, const TRVProduct& product) {
    if (position >= 0 && position < grid_.RowCount() &&
        SamePair(product, grid_.GetCell(modelCol_, position), grid_.GetCell(dashCol_, position)))
      return position;
    if (!indexed_) {
      // emplace keeps the first entry of a key, so where the table repeats a pair the lowest row
      // wins. The index is never rebuilt, so the grid must not change while this object is in use.
      for (int row = 0; row < grid_.RowCount(); ++row)
        index_.emplace(ProductPairKey(grid_.GetCell(modelCol_, row), grid_.GetCell(dashCol_, row)), row);
      indexed_ = true;
    }
    auto it = index_.find(ProductPairKey(product.ModelNumber, product.DashCode));
    return it == index_.end() ? -1 : it->second;
  }
  // False when the grid has no such column.
  bool Cell(const char* field, int row, std::string& value) {
    // A missing column leaves value as it was; callers rely on that to keep what the product
    // already holds.
    const int col = FindField(field);
    if (col < 0) return false;
    value = grid_.GetCell(col, row);
    return true;
  }

private:
  int FindField(const char* field) const {
    for (int col = 0; col < grid_.ColumnCount(); ++col)
      if (SameText(grid_.GetColumn(col).FieldName(), field)) return col;
    return -1;
  }
  TRVDataGrid& grid_;
  const int modelCol_, dashCol_;  // the columns of the key fields, any table
  bool indexed_ = false;
  std::unordered_map<std::string, int> index_;
};

// An empty cell keeps the product's present number. Without that test atoi would turn it into 0,
// which is a real setting; a cell of "2" gives 2.
void TakeDecimals(TCostRows& rows, int row, TRVProduct& product) {
  std::string value;
  if (rows.Cell(kDecimalsFloat, row, value) && !value.empty()) product.DecimalPlacesFloat = std::atoi(value.c_str());
  if (rows.Cell(kDecimalsCurrency, row, value) && !value.empty())
    product.DecimalPlacesCurrency = std::atoi(value.c_str());
}

// Unlike the decimals, an empty cell is passed on, because it is the default from which the batch
// override starts. A column the query did not ask for leaves the cost untouched.
void TakeCosts(TSelectSetupHost& host, TCostRows& rows, int row, TRVProduct& product) {
  std::string value;
  if (rows.Cell(kCostFOB, row, value)) product.CostFOB = host.BatchOverrideValue(product, kCostFOB, value);
  if (rows.Cell(kCostDomestic, row, value))
    product.CostDomestic = host.BatchOverrideValue(product, kCostDomestic, value);
}

// Decides which table each value comes from. Uncreated products take FOB and domestic costs from
// the master, created ones from the retailer sheet; the internal cost is the master's for both.
// Decimals are read from the master first and then overwritten for created products: 2 in the
// master and 3 in the sheet end as 3, while an empty sheet cell leaves the 2.
void ReadCosts(TSelectSetupHost& host, TSelectSetup& setup, const TSelectSheetFacts& master,
               const std::vector<std::string>& masterFields, const std::vector<std::string>& sheetFields) {
  // Both texts are built (and their table names checked) before either is
  // sent.
  const std::string masterSql = BuildCostQuery(masterFields, master.MainTable);
  const std::string sheetSql = BuildCostQuery(sheetFields, host.RetailerSheet().MainTable);
  TRVDataGrid masterGrid, sheetGrid;
  host.RunQuery(masterSql, masterGrid);
  host.RunQuery(sheetSql, sheetGrid);
  TCostRows masterRows(masterGrid), sheetRows(sheetGrid);
  const auto products = setup.Products.Snapshot();
  for (int i = 0; i < static_cast<int>(products.size()); ++i) {
    // The snapshot's entries are the list's own products, so what is written here lands in
    // setup.Products.
    TRVProduct& product = *products[i];
    if (masterRows.HasFields()) {
      const int row = masterRows.RowOf(i, product);
      if (row >= 0) {
        if (!product.InList) TakeCosts(host, masterRows, row, product);
        masterRows.Cell(kCostInternal, row, product.CostInternal);
        TakeDecimals(masterRows, row, product);
      }
    }
    if (sheetRows.HasFields() && product.InList) {
      // Passing -1 finds the sheet's row through the key index alone, without trying the product's
      // position in the candidate list.
      const int row = sheetRows.RowOf(-1, product);
      if (row >= 0) {
        TakeCosts(host, sheetRows, row, product);
        TakeDecimals(sheetRows, row, product);
      }
    }
  }
}

void PrepareCosts(TSelectSetupHost& host, TSelectSetup& setup) {
  const TSelectSheetFacts master = host.MasterSheet();
  const TSelectSheetFacts active = host.ActiveSheet();
  // The slots are filled by position: three of the master, then two of the active sheet, which has
  // no internal cost slot.
  setup.Slots = {master.FormatOf(kCostFOB), master.FormatOf(kCostDomestic), master.FormatOf(kCostInternal),
                 active.FormatOf(kCostFOB), active.FormatOf(kCostDomestic)};
  const std::vector<std::string> sheetFields = LinkedCostFields(active, false);
  // With nothing linked there is no cost to modify, so the purpose drops to create and no query is
  // sent. Create does have work then: without a linked FOB or domestic cost, IsAvailable can have
  // agreed only because of an uncreated product.
  if (sheetFields.empty()) {
    setup.Purpose = kPurposeCreate;
    return;
  }
  ReadCosts(host, setup, master, LinkedCostFields(master, true), sheetFields);
}

}  // namespace

bool TSelectSheetFacts::HasLink(const std::string& field) const {
  return std::any_of(Links.begin(), Links.end(), [&](const std::string& l) { return SameText(l, field); });
}

TCostSlot TSelectSheetFacts::FormatOf(const std::string& field) const {
  for (const auto& [name, slot] : CostFormats)
    if (SameText(name, field)) return slot;
  return {};
}

std::pair<std::string, std::string> NothingAvailableMessage(int purpose, const std::string& caption) {
  if (purpose == kPurposeCreateModify)
    return {"Cannot Create or Modify Products",
            "<fs9>Cannot create or modify multiple products for<Bfs8>" + caption +
                "<fs8><>There are no uncreated products, and no FOB or Domestic<fs8>costs information to be "
                "modified."};
  if (purpose == kPurposeCreate)
    return {"Cannot Create Products", "<fs9>Cannot create multiple products for<Bfs8>" + caption +
                                          "<fs8><>There are no uncreated products available."};
  // PrepareSelectProducts refuses unknown purposes before it gets here; the null test covers
  // direct callers, who get a text with an empty verb.
  const TSelectPurpose* p = FindSelectPurpose(purpose);
  const std::string verb = p ? p->Verb : "";
  return {"No Products Created", "<fs9>No products are available to " + verb + " for <Bfs8>" + caption +
                                     "<fs8><>Create products before doing " + verb + "."};
}

std::string BuildCostQuery(const std::vector<std::string>& fields, const std::string& mainTable) {
  if (!db::IsValidIdentifier(mainTable))
    throw ERVClientError(0, "The sheet's main table \"" + mainTable + "\" is not a valid table name.");
  std::string sql = "SELECT ModelNumber,DashCode";
  for (const std::string& field : fields) sql += "," + db::QuoteIdentifier(field, "field name");
  // The order is what lets RowOf find product i at row i when the list and the table hold the same
  // pairs.
  return sql + " FROM " + db::QuoteIdentifier(mainTable, "table name") + " ORDER BY ModelNumber, DashCode";
}

std::vector<std::string> LinkedCostFields(const TSelectSheetFacts& sheet, bool master) {
  std::vector<std::string> fields;
  for (const char* field : {kCostFOB, kCostDomestic, kCostInternal, kDecimalsFloat, kDecimalsCurrency}) {
    // Comparing pointers is enough, because the loop's list and this test use the same constant.
    if (!master && field == kCostInternal) continue;
    if (sheet.HasLink(field)) fields.emplace_back(field);
  }
  return fields;
}

bool IsReviewedOutputPurpose(int purpose) { return (purpose >= 0 && purpose <= 4) || purpose == 16; }

void PrepareSelectProducts(TSelectSetupHost& host, int purpose, bool outputForBuyer, bool fromBatch,
                           TSelectSetup& setup) {
  // Checked before the host is called, so an unknown purpose changes neither the host nor setup.
  if (!FindSelectPurpose(purpose))
    throw ERVClientError(0, "The product selection has no purpose " + std::to_string(purpose) + ".");
  host.LogProcess("Client Setup Select Products Dlg");
  // Has to come before Candidates, which takes its snapshot of the lists as they stand.
  host.RefreshProductLists();
  host.SetReviewForBuyer(outputForBuyer && IsReviewedOutputPurpose(purpose));
  setup.Purpose = purpose;
  std::vector<TRVProduct> candidates = Candidates(host, fromBatch);
  const TSelectSheetFacts active = host.ActiveSheet();
  setup.Available = IsAvailable(purpose, candidates, active);
  // Cleared ahead of the early return, so a setup used before does not keep old products or an old
  // selection when nothing is available.
  setup.Products.Clear();
  setup.Current = TRVProduct();
  if (!setup.Available) {
    const auto [caption, text] = NothingAvailableMessage(purpose, active.Caption);
    host.ShowWarning(caption, text);
    return;
  }
  // The flag and the review's products are both taken now, because CancelReview further down ends
  // the review they come from.
  const bool reviewing = host.ReviewShowing();
  const std::vector<TRVProduct> review = reviewing ? host.ReviewProducts() : std::vector<TRVProduct>{};
  const std::vector<TRVModelDash> batch = purpose == 11 ? host.BatchProducts() : std::vector<TRVModelDash>{};
  for (TRVProduct& product : candidates) {
    // The copy carries the current list's own mark, which must not show as a choice made here.
    product.Checked = false;
    for (const TRVProduct& entry : review)
      if (SamePair(product, entry.ModelNumber, entry.DashCode)) {
        product.Checked = true;
        product.ReviewState = entry.ReviewState;
      }
    // Here an empty batch matches nothing, so for the other purposes this line has no effect; in
    // Candidates an empty batch lets everything through.
    if (InPairs(product, batch)) product.Checked = true;
    setup.Products.AddCopy(product);
  }
  setup.Products.SetSortOptions(host.CurrentProducts().SortOptions());
  setup.Master = host.TreeIsMaster();
  // After a review the check marks carry the choice and the tree's selection is not asked for.
  if (reviewing) {
    host.CancelReview();
  } else if (purpose != kPurposeCreateModify && purpose != kPurposeCreate) {
    TRVProduct selected = host.SelectedProduct();
    if (!selected.ModelNumber.empty()) setup.Current = selected;
  }
  // Runs after the products are stored, since it fills their costs in place, and may still change
  // setup.Purpose.
  if (purpose == kPurposeCreateModify) PrepareCosts(host, setup);
}

}  // namespace rv
