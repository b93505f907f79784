// TRVBatch: a named set of products a user works through together, with
// override values: master overrides that replace product fields when the
// products are loaded, and per-sheet overrides that fill fields of
// particular quote sheets.  Kept in XML batch files:
//
//   <RVBatch BatchID="...">
//     <Product ModelNumber="..." DashCode="...">
//       <MasterOverride> the product's children in product XML </MasterOverride>
//       <RetailOverride TemplateName="sheet"> <Field>value</Field> ... </RetailOverride>
//     </Product>
//   </RVBatch>
//
// The writer writes exactly what the reader reads, so overrides survive a
// save and a reload.  Master overrides travel as product XML, so they keep
// the fields product XML carries.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"

namespace rv {

class ERVBatchException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TRVBatchSheetOverride {
  TRVBatchSheetOverride() { Grid.SetNullValue(kNullText); }
  std::string TemplateName;
  // One row per product, one column per overridden field (table = the
  // template name).
  TRVProductDataGrid Grid;
};

class TRVBatchSheetOverrideList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  // Raises EListError outside the list.
  TRVBatchSheetOverride& GetItem(int index) const;
  // The first whose TemplateName equals name ignoring ASCII case, -1.
  int IndexOfTemplate(const std::string& name) const;
  // That override, or a new one appended with the name.
  TRVBatchSheetOverride& FindOrAdd(const std::string& name);

private:
  std::vector<std::unique_ptr<TRVBatchSheetOverride>> items_;
};

class TRVBatch {
public:
  TRVBatch();

  TRVModelDashList Products;
  TRVProductDataGrid MasterOverrides;  // null text $AC
  TRVBatchSheetOverrideList SheetOverrides;
  std::string BatchID;

  void Clear();
  // Raises ERVBatchException "This is not a Ravlen Batch File." for a
  // document without an RVBatch element; reader errors pass through.  The
  // batch is replaced only when the whole file was read.
  void LoadFromFile(const std::string& path);
  // Written atomically; file errors pass to the caller.
  void SaveToFile(const std::string& path);
  // Writes the master override values into a product grid: null values
  // are skipped, multi-item values fill only their non-empty items.
  void ApplyOverrides(TRVProductDataGrid& grid);
};

// The program's one batch (the client's current batch).
TRVBatch& GlobalBatch();

// Empties list and appends every row's model number and dash code.
void GridToModelDashList(TRVProductDataGrid& grid, TRVModelDashList& list);

}  // namespace rv
