/*
 * Copies the key cells of a product grid into a sorted map from key pair to row number. The map
 * does not follow later changes of the grid, so Rebuild must run again before Find is relied on.
 */
#include "core/data/ProductDataGridSearcher.h"

#include "core/data/ProductDataGrid.h"

namespace rv {

void TRVProductDataGridSearcher::Rebuild(TRVProductDataGrid* grid) {
  index_.clear();
  if (!grid || grid->ColumnCount() < 2) return;
  grid->PostRow();
  // emplace leaves an existing entry alone, which is why the first row of a repeated key wins.
  for (int r = 0; r < grid->RowCount(); ++r)
    index_.emplace(std::make_pair(std::string(grid->CellView(0, r)), std::string(grid->CellView(1, r))), r);
}

int TRVProductDataGridSearcher::Find(const std::string& modelNumber, const std::string& dashCode) const {
  const auto it = index_.find(std::make_pair(modelNumber, dashCode));
  return it == index_.end() ? -1 : it->second;
}

}  // namespace rv
