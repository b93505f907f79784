// One product grid per product table: how the data interface stores a product
// row table by table.  Each grid's two key columns carry its table's name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/DataColumnGroupings.h"
#include "core/data/ProductDataGrid.h"

namespace rv {

class TRVProductDataGridList {
public:
  int Count() const { return static_cast<int>(grids_.size()); }
  // Raises EListError outside the list.
  TRVProductDataGrid& GetGrid(int index) const;
  // The grid whose first key column carries the table name (ignoring ASCII
  // case), -1.
  int IndexOfTable(const std::string& table) const;
  void Clear() { grids_.clear(); }

  // Makes one grid per table of productGrid's non-key columns ("*" standing
  // for mainTable), picture columns included, each with that table's columns.
  void SplitColumns(const std::string& mainTable, TRVProductDataGrid& productGrid);
  // Stores row of source into the per-table grids: item k of a cell goes to
  // row k (a cell without items to row 0), each row keyed by the product's
  // model number and dash code.  SplitColumns must have run for the same
  // layout and main table; a table it did not make raises EListError.
  void SplitRow(TRVProductDataGrid& source, int row, TRVDataColumnGroupings* groupings, bool includePictures,
                const std::string& mainTable);

private:
  // The grid of the table, made (with the table name on its key columns)
  // when missing.
  TRVProductDataGrid& GridOfTable(const std::string& table);
  TRVProductDataGrid& ExistingGrid(const std::string& table) const;

  std::vector<std::unique_ptr<TRVProductDataGrid>> grids_;
};

}  // namespace rv
