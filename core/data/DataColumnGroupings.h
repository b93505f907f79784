// The columns of a product grid grouped by product table, with the items of
// one product row split per column: how the data interface stores a product
// row table by table, a dynamic table's items going to positioned rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class TRVDataGrid;

struct TRVDataColumnGroup {
  std::string TableName;
  // Column indexes of the table's columns in the source grid, ascending.
  std::vector<std::int32_t> Columns;
  // One list of items per column.
  std::vector<std::vector<std::string>> Items;
  // The largest item count among the columns.
  std::int32_t MaxItems = 0;
};

class TRVDataColumnGroupings {
public:
  // Groups the grid's non-key columns by table ("*" standing for mainTable),
  // leaving out "Picture" unless includePictures.  With splitItems each
  // column's cell of row is split into its items.
  void Build(TRVDataGrid& grid, const std::string& mainTable, bool includePictures, bool splitItems, int row);
  // Refills every group's items from row: a cell that is blank after trimming
  // gives one empty item.
  void FillItems(TRVDataGrid& grid, int row, const std::string& mainTable);

  int Count() const { return static_cast<int>(groups_.size()); }
  TRVDataColumnGroup& GetGroup(int index) { return *groups_.at(index); }
  const TRVDataColumnGroup& GetGroup(int index) const { return *groups_.at(index); }
  // The group of a table (ignoring ASCII case), -1.
  int IndexOfTable(const std::string& table) const;
  // The item, or the empty text beyond the column's items.
  const std::string& GetItem(int group, int column, int item) const;
  void Clear() { groups_.clear(); }

private:
  std::vector<std::unique_ptr<TRVDataColumnGroup>> groups_;
};

// The table a product column belongs to: "*" is the sheet's main table.
std::string ResolveProductTable(const std::string& table, const std::string& mainTable);

}  // namespace rv
