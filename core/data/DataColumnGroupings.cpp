/*
 * Sorts a grid's columns into one group per table and splits the cells of one row into items.
 * Build fixes the groups and their column indexes; FillItems then loads row after row into them,
 * and GetItem reads the result. The stored indexes follow the grid's sorted column order, so a
 * change to its columns or key count calls for a new Build.
 */
#include "core/data/DataColumnGroupings.h"

#include <algorithm>

#include "core/data/DataGrid.h"
#include "core/data/GridText.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// GetItem returns a reference, so its empty result needs an object that outlives the call.
const std::string kEmpty;

std::vector<std::string> CellItems(std::string_view cell) { return SplitItems(TrimControl(cell)); }

// What FillItems keeps of a cell: its items as CellItems splits them, or one
// empty item for a blank cell, written over the list's earlier items so
// that refilling it for every product reuses their room.
void RefillItems(std::string_view cell, std::vector<std::string>& items) {
  const std::string_view text = TrimControl(cell);
  if (!text.empty()) {
    SplitItemsInto(text, items);
    return;
  }
  items.resize(1);
  items[0].clear();
}

}  // namespace

std::string ResolveProductTable(const std::string& table, const std::string& mainTable) {
  return table == "*" ? mainTable : table;
}

int TRVDataColumnGroupings::IndexOfTable(const std::string& table) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(groups_[i]->TableName, table)) return i;
  return -1;
}

void TRVDataColumnGroupings::Build(TRVDataGrid& grid, const std::string& mainTable, bool includePictures,
                                   bool splitItems, int row) {
  Clear();
  // The first two columns count as keys here, whatever the grid's own KeyCount.
  for (int c = 2; c < grid.ColumnCount(); ++c) {
    const TRVDataColumn& column = grid.GetColumn(c);
    if (!includePictures && SameText(column.TableName(), "Picture")) continue;
    // Columns under "*" and columns naming mainTable itself end up in one group.
    const std::string table = ResolveProductTable(column.TableName(), mainTable);
    int g = IndexOfTable(table);
    if (g < 0) {
      groups_.push_back(std::make_unique<TRVDataColumnGroup>());
      groups_.back()->TableName = table;
      g = Count() - 1;
    }
    TRVDataColumnGroup& group = *groups_[g];
    group.Columns.push_back(c);
    // Added even without splitItems: FillItems relies on Items[j] existing for each Columns[j].
    group.Items.emplace_back();
    if (splitItems) {
      group.Items.back() = CellItems(grid.GetCell(c, row));
      group.MaxItems = std::max<std::int32_t>(group.MaxItems, static_cast<std::int32_t>(group.Items.back().size()));
    }
  }
}

void TRVDataColumnGroupings::FillItems(TRVDataGrid& grid, int row, const std::string& /*mainTable*/) {
  for (auto& group : groups_) {
    // Starts afresh so that a longer earlier row leaves no trace. A cell of three items beside a
    // blank one gives 3, the blank counting as 1.
    group->MaxItems = 0;
    for (std::size_t j = 0; j < group->Columns.size(); ++j) {
      auto& items = group->Items[j];
      RefillItems(grid.GetCell(group->Columns[j], row), items);
      group->MaxItems = std::max<std::int32_t>(group->MaxItems, static_cast<std::int32_t>(items.size()));
    }
  }
}

// A group or column out of range throws from at(); only item may run past the end. The reference
// holds until the items are refilled or rebuilt.
const std::string& TRVDataColumnGroupings::GetItem(int group, int column, int item) const {
  const auto& items = GetGroup(group).Items.at(column);
  return item >= 0 && item < static_cast<int>(items.size()) ? items[item] : kEmpty;
}

}  // namespace rv
