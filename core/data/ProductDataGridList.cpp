/*
 * Spreads the cells of one wide product row over a set of grids, one per product table.
 * SplitColumns first builds the grids from the source's columns; SplitRow then empties their rows
 * and refills them for one product, so a call replaces what the call before it stored. A grid is
 * found by the table name on its first key column, which GridOfTable puts there.
 */
#include "core/data/ProductDataGridList.h"

#include "core/data/GridText.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Makes sure grid has at least rows rows, appending rows of the two keys.
void EnsureRows(TRVProductDataGrid& grid, int rows, const std::string& model, const std::string& dash) {
  while (grid.RowCount() < rows) grid.AddRow({model, dash}, true);
}

}  // namespace

TRVProductDataGrid& TRVProductDataGridList::GetGrid(int index) const {
  // ExistingGrid hands on the -1 of a table that was not found, so this check is also what turns
  // an unknown table into EListError.
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  return *grids_[index];
}

int TRVProductDataGridList::IndexOfTable(const std::string& table) const {
  for (int i = 0; i < Count(); ++i)
    if (grids_[i]->ColumnCount() > 0 && SameText(grids_[i]->GetColumn(0).TableName(), table)) return i;
  return -1;
}

TRVProductDataGrid& TRVProductDataGridList::GridOfTable(const std::string& table) {
  const int i = IndexOfTable(table);
  if (i >= 0) return *grids_[i];
  auto grid = std::make_unique<TRVProductDataGrid>();
  // Without the table name on the key columns IndexOfTable could not find this grid again and a
  // second one would be made for the same table.
  grid->RenameColumn(0, table, "ModelNumber");
  grid->RenameColumn(1, table, "DashCode");
  grids_.push_back(std::move(grid));
  return *grids_.back();
}

TRVProductDataGrid& TRVProductDataGridList::ExistingGrid(const std::string& table) const {
  return GetGrid(IndexOfTable(table));
}

void TRVProductDataGridList::SplitColumns(const std::string& mainTable, TRVProductDataGrid& productGrid) {
  Clear();
  TRVProductDataGrid* current = nullptr;
  std::string currentTable;
  for (int c = 2; c < productGrid.ColumnCount(); ++c) {
    const TRVDataColumn& column = productGrid.GetColumn(c);
    const std::string table = ResolveProductTable(column.TableName(), mainTable);
    // Update brackets open and close where the table changes. Columns of "*" and of the main
    // table's own name resolve to the same table, so a grid may be taken up a second time.
    if (!current || !SameText(table, currentTable)) {
      if (current) current->EndUpdate();
      current = &GridOfTable(table);
      currentTable = table;
      current->BeginUpdate();
    }
    current->AddColumn(table, column.FieldName(), column.DataType);
  }
  if (current) current->EndUpdate();
}

void TRVProductDataGridList::SplitRow(TRVProductDataGrid& source, int row, TRVDataColumnGroupings* groupings,
                                      bool includePictures, const std::string& mainTable) {
  // Only the rows go; the columns made by SplitColumns are still needed.
  for (auto& g : grids_) g->ClearRows();
  const std::string model = source.GetModelNumber(row);
  const std::string dash = source.GetDashCode(row);

  if (groupings) {
    groupings->FillItems(source, row, mainTable);
    for (int g = 0; g < groupings->Count(); ++g) {
      const TRVDataColumnGroup& group = groupings->GetGroup(g);
      TRVProductDataGrid& grid = ExistingGrid(group.TableName);
      grid.BeginUpdate();
      for (int k = 0; k < group.MaxItems; ++k) {
        for (int j = 0; j < static_cast<int>(group.Columns.size()); ++j) {
          EnsureRows(grid, k + 1, model, dash);
          // Column j of the group lands at j + 2, behind the two keys, so a group must list its
          // columns in the grid's own order.
          grid.SetCell(j + 2, k, groupings->GetItem(g, j, k));
        }
      }
      grid.EndUpdate();
    }
    return;
  }

  TRVProductDataGrid* current = nullptr;
  std::string currentTable;
  for (int c = 2; c < source.ColumnCount(); ++c) {
    const TRVDataColumn& column = source.GetColumn(c);
    if (!includePictures && SameText(column.TableName(), "Picture")) continue;
    const std::string table = ResolveProductTable(column.TableName(), mainTable);
    if (!current || !SameText(table, currentTable)) {
      if (current) current->EndUpdate();
      current = &ExistingGrid(table);
      currentTable = table;
      current->BeginUpdate();
    }
    const int target = current->IndexOfColumn(table, column.FieldName());
    const std::string cell = source.GetCell(c, row);
    if (cell.find(kItemSep) != std::string::npos) {
      const std::vector<std::string> items = SplitItems(TrimControl(cell));
      for (int k = 0; k < static_cast<int>(items.size()); ++k) {
        // A cell with the items Red and Blue needs rows 0 and 1, and both carry the same model
        // number and dash code.
        EnsureRows(*current, k + 1, model, dash);
        current->SetCell(target, k, items[k]);
      }
    } else {
      // Even an empty cell makes row 0, so each table visited here ends with at least one row.
      EnsureRows(*current, 1, model, dash);
      current->SetCell(target, 0, cell);
    }
  }
  if (current) current->EndUpdate();
}

}  // namespace rv
