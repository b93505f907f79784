/*
 * Reads and edits table rows through a cursor: SetCurrentRow unpacks one row buffer into the
 * columns' values, cells are read and written there, and PostRow packs them back. During an update
 * SetCell leaves its change in the columns until the row is posted, so the buffer may lag behind;
 * steps that reorder rows or scan their buffers call DropCursor first. BeginUpdate also holds back
 * sorting, which EndUpdate makes up for once. Column indexes follow the sorted order, while values
 * in a buffer follow column positions.
 */
#include "core/data/DataGrid.h"

#include <thread>

#include "platform/check/Invariant.h"

#include <algorithm>
#include <cstring>

#include "core/data/GridText.h"
#include "platform/text/AsciiCase.h"
#include "core/data/GridXml.h"
#include "platform/text/NumberText.h"

namespace rv {

TRVDataGrid::TRVDataGrid() { TRVDataGrid::Clear(); }

TRVDataGrid::~TRVDataGrid() = default;

std::unique_ptr<TRVDataGrid> TRVDataGrid::NewInstance() const { return std::make_unique<TRVDataGrid>(); }

void TRVDataGrid::Clear() {
  // Reset directly, without posting: the row under the cursor is about to go anyway.
  currentRow_ = -1;
  columns_.Clear();
  nullValue_.clear();
  ClearRows();
}

void TRVDataGrid::ClearRows() {
  rows_.Clear();
  currentRow_ = -1;
  columns_.ResetValues();
}

// Leaves the row buffers alone, so callers that replace the layout clear the rows first.
void TRVDataGrid::RemoveAllColumns() {
  DropCursor();
  columns_.Clear();
}

// ---- Columns ------------------------------------------------------------------

int TRVDataGrid::AddColumn(const std::string& table, const std::string& field, TRVDataType type) {
  CheckCellValue(table, "AddColumn");
  CheckCellValue(field, "AddColumn");
  return columns_.Add(table, field, type);
}

int TRVDataGrid::IndexOfColumn(std::string_view table, std::string_view field) const {
  return columns_.IndexOf(table, field);
}

void TRVDataGrid::CheckColumn(int col) const {
  if (col < 0 || col >= ColumnCount()) RaiseListIndex(col);
}

TRVDataColumn& TRVDataGrid::GetColumn(int col) const {
  CheckColumn(col);
  return *columns_.Get(col);
}

// Sets both names before the list is told, so it sorts once and by the final names. Afterwards col
// may denote another column.
void TRVDataGrid::RenameColumn(int col, const std::string& table, const std::string& field) {
  CheckColumn(col);
  TRVDataColumn* c = columns_.Get(col);
  c->tableName_ = table;
  c->fieldName_ = field;
  columns_.ColumnRenamed();
}

void TRVDataGrid::DeleteColumn(int col) {
  CheckColumn(col);
  DropCursor();
  const int pos = columns_.Get(col)->Position();
  // Must run before the column goes: pos is where its value lies in each buffer, and Delete then
  // moves the later columns' positions up to match.
  for (int r = 0; r < RowCount(); ++r) rows_.DeleteRowField(r, pos);
  columns_.Delete(col);
}

void TRVDataGrid::AssignColumns(const TRVDataGrid& other) {
  Clear();
  // The copy must have Other's layout exactly (rows appended from Other rely
  // on it), so fixed columns of a typed grid give way to Other's.
  RemoveAllColumns();
  // Keeps Add from sorting after every column. The index it returns is used at once, before a sort
  // can move it.
  columns_.SetUpdating(true);
  for (int p = 0; p < other.ColumnCount(); ++p) {
    const TRVDataColumn* c = other.columns_.AtPosition(p);
    const int col = columns_.Add(c->TableName(), c->FieldName(), c->DataType);
    columns_.Get(col)->TableKind = c->TableKind;
  }
  // Goes back to the grid's own state; if an update is running, its EndUpdate does the sort.
  columns_.SetUpdating(updating_);
  if (!updating_) columns_.Sort();
}

// ---- Rows ---------------------------------------------------------------------

void TRVDataGrid::SortRows() {
  if (autoSort_ && !updating_ && keyCount_ > 0) rows_.Sort();
}

// Unless forceNew is set, a row that already begins with these values, ignoring ASCII case, is
// returned instead of a new one.
int TRVDataGrid::AddRow(const std::vector<std::string>& values, bool forceNew) {
  const std::size_t n = std::min<std::size_t>(values.size(), ColumnCount());
  std::size_t len = 1;
  // Each value takes its length plus one separator, and the row one end mark: "A1" and "7" need 1
  // + 3 + 2 = 6 bytes.
  for (std::size_t i = 0; i < n; ++i) len += values[i].size() + 1;
  // Sized once and filled in place: an append per value and separator
  // would check the room and call out twice per cell.  The values are
  // checked as they are copied.
  std::string buffer(len, kRowEnd);
  // The buffer was created full of row-end marks, so the one byte the loop does not overwrite
  // already ends the row.
  char* out = buffer.data();
  std::uint64_t separators = 0;
  for (std::size_t i = 0; i < n; ++i) {
    separators |= CopyValueBytes(out, values[i]);
    out += values[i].size();
    *out++ = kValueEnd;
  }
  // Every value is refused alike, those beyond the columns too.
  if (separators != 0 || values.size() > n)
    for (const auto& v : values) CheckCellValue(v, "AddRow");
  if (!forceNew) {
    const int found = FindRow(values);
    if (found >= 0) return found;
  }
  // Only now, since a found row moves nothing, while an insertion shifts the rows behind it.
  DropCursor();
  if (autoSort_ && !updating_ && keyCount_ > 0) {
    // Sorting the rows once and inserting the new one in its place gives the
    // order a full re-sort would, and tells where the new row went.
    rows_.Sort();
    return rows_.InsertSorted(std::move(buffer));
  }
  // The row goes last. In an update its index holds only until EndUpdate sorts or an earlier row
  // is deleted.
  return rows_.Append(std::move(buffer));
}

// Both keys are trimmed before the search as well as before storing, so a lookup meets keys in the
// form they were stored.
int TRVDataGrid::AddKeyRow(const std::string& key1, const std::string& key2, bool unique) {
  return AddRow({std::string(TrimControl(key1)), std::string(TrimControl(key2))}, !unique);
}

int TRVDataGrid::FindRow(const std::vector<std::string>& values) const { return rows_.FindRow(values); }

void TRVDataGrid::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) RaiseListIndex(row);
  // With the cursor on row 5, deleting row 2 makes it 4: the unpacked values still belong to the
  // same row, which has moved up.
  if (row == currentRow_)
    DropCursor();
  else if (row < currentRow_)
    --currentRow_;
  rows_.Delete(row);
}

// Copies the bytes unchanged, so both grids must have the same column positions, as after
// AssignColumns. An edit not yet posted in other is not included.
void TRVDataGrid::AppendRowFrom(const TRVDataGrid& other, int row) {
  rows_.Append(other.rows_.GetRowText(row));
}

// Moves the cursor, which posts the row it leaves. Key columns are not looked at.
bool TRVDataGrid::IsRowEmpty(int row) {
  SetCurrentRow(row);
  for (int c = keyCount_; c < ColumnCount(); ++c)
    if (!TrimControl(columns_.Get(c)->Value()).empty()) return false;
  return true;
}

// ---- Cursor -------------------------------------------------------------------

void TRVDataGrid::UnpackRow(const std::string& buffer) {
  // Gives columns beyond the row's last value the null text: with three columns and two stored
  // values, position 2 keeps it.
  columns_.ResetValues();
  const int n = ColumnCount();
  int pos = 0;
  std::size_t start = 0;
  // Values hold neither mark (CheckCellValue), so each ends at the next
  // $1F before the row's $1E; both are found a block at a time.
  const std::size_t rowEnd = std::min(buffer.find(kRowEnd), buffer.size());
  while (pos < n) {
    const std::size_t end = buffer.find(kValueEnd, start);
    // Also true when nothing is found, as npos is the largest size.
    if (end >= rowEnd) break;
    columns_.AtPosition(pos++)->value_.assign(buffer, start, end - start);
    start = end + 1;
  }
  // A row cut short: a last stretch without its $1F is still a value.
  if (pos < n) {
    std::size_t end = buffer.find(kRowEnd, start);
    if (end == std::string::npos) end = buffer.size();
    if (end > start && buffer.find(kValueEnd, start) == std::string::npos)
      columns_.AtPosition(pos)->value_.assign(buffer, start, end - start);
  }
}

// Writes a value for every column, so posting a short row makes it full, with the null text stored
// in its missing places.
std::string TRVDataGrid::PackRow() const {
  const int n = ColumnCount();
  std::size_t len = 1;
  for (int p = 0; p < n; ++p) len += columns_.AtPosition(p)->Value().size() + 1;
  std::string buffer;
  buffer.reserve(len);
  for (int p = 0; p < n; ++p) {
    buffer += columns_.AtPosition(p)->Value();
    buffer += kValueEnd;
  }
  buffer += kRowEnd;
  return buffer;
}

void TRVDataGrid::PostRow() {
  if (currentRow_ >= 0 && currentRow_ < RowCount()) rows_.SetRowText(currentRow_, PackRow());
}

void TRVDataGrid::SetCurrentRow(int row) {
  // Staying on the row must not unpack it again: that would overwrite edits not yet posted.
  if (row == currentRow_) return;
  // Comes before the range check, so a bad index still saves the current row and leaves the cursor
  // there.
  PostRow();
  if (row == -1) {
    currentRow_ = -1;
    columns_.ResetValues();
    return;
  }
  if (row < 0 || row >= RowCount()) RaiseListIndex(row);
  UnpackRow(rows_.RowRef(row));
  currentRow_ = row;
}

void TRVDataGrid::BeginUpdate() {
  // A grid has no lock: an update begins and ends on the one thread that
  // holds the grid.
  RV_ASSERT(!updating_);
  updater_ = std::this_thread::get_id();
  updating_ = true;
  columns_.SetUpdating(true);
  rows_.Updating = true;
}

void TRVDataGrid::EndUpdate() {
  RV_ASSERT(!updating_ || updater_ == std::this_thread::get_id());
  // The flags must fall before SortRows, which does nothing while updating_ is set. Row indexes
  // taken during the update may be stale afterwards.
  updating_ = false;
  columns_.SetUpdating(false);
  rows_.Updating = false;
  DropCursor();
  // Every change that can upset the column order (an added, deleted or
  // renamed column) clears the list's sorted mark, so an update that only
  // filled cells leaves nothing to sort.
  if (!columns_.Sorted()) columns_.Sort();
  SortRows();
}

// ---- Cells --------------------------------------------------------------------

std::string TRVDataGrid::GetCell(int col, int row) {
  if (col < 0 || col >= ColumnCount() || row < 0 || row >= RowCount()) return {};
  // Reading moves the cursor and may write back another row, so even a read changes the grid.
  // CellView reads without the cursor.
  SetCurrentRow(row);
  return columns_.Get(col)->Value();
}

void TRVDataGrid::SetCell(int col, int row, std::string_view text) {
  // Checked first, so a refused text leaves both the cursor and the cells as they were.
  CheckCellValue(text, "SetCell");
  SetCurrentRow(row);
  CheckColumn(col);
  columns_.Get(col)->value_.assign(text);
  // In an update the row is packed once when the cursor leaves it: filling ten cells of one row
  // costs one packing, not ten.
  if (!updating_) PostRow();
}

void TRVDataGrid::SetCellInt(int col, int row, std::int64_t value) { SetCell(col, row, std::to_string(value)); }

// Text that is not a number also gives 0, so the result cannot tell the two apart.
std::int32_t TRVDataGrid::GetCellInt(int col, int row) {
  std::int32_t v = 0;
  return TryStrToInt(GetCell(col, row), v) ? v : 0;
}

std::string TRVDataGrid::GetCellXMLText(int col, int row) {
  if (col < 0 || col >= ColumnCount()) return {};
  return XMLCellText(columns_.Get(col)->DataType, GetCell(col, row));
}

std::string TRVDataGrid::GetData(std::string_view table, std::string_view field, int row, int item) {
  const int col = IndexOfColumn(table, field);
  // An unknown column gives the null value, whereas a row outside the grid passes on GetCell's
  // empty text.
  if (col < 0) return nullValue_;
  return StrInPosition(GetCell(col, row), item);
}

std::string TRVDataGrid::GetDataInCol(int col, int row, int item) {
  return StrInPosition(GetCell(col, row), item);
}

void TRVDataGrid::SetDataInCol(int col, int row, std::string_view text, int item) {
  if (item < 0) RaiseListIndex(item);
  // Item 0 means the whole cell; single items count from 1.
  if (item == 0) return SetCell(col, row, text);
  CheckCellValue(text, "SetDataInCol");
  SetCurrentRow(row);
  CheckColumn(col);
  // Works on a copy, so that the changed cell goes through SetCell with its check and posting.
  std::string cell = columns_.Get(col)->Value();
  SetItemInCell(cell, text, item, nullValue_);
  SetCell(col, row, cell);
}

// For a cell with the items a and b, item 0 gives the whole text, item 2 gives b and item 3 the
// null value. An empty text still has an empty item 1.
std::string TRVDataGrid::StrInPosition(std::string_view text, int item) const {
  if (item <= 0) return std::string(text);
  std::size_t start = 0;
  for (int i = 1;; ++i) {
    const std::size_t p = text.find(kItemSep, start);
    if (i == item) return std::string(text.substr(start, p == std::string_view::npos ? p : p - start));
    if (p == std::string_view::npos) return nullValue_;
    start = p + 1;
  }
}

// Returns the number of the last item that is not null: a, null, b, null gives 3, and nothing but
// nulls gives 0.
int TRVDataGrid::NumItemsInString(std::string_view text) {
  text = TrimControl(text);
  int count = 0, last = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t p = text.find(kItemSep, start);
    const std::string_view piece = text.substr(start, p == std::string_view::npos ? p : p - start);
    ++count;
    if (!IsNullText(TrimControl(piece))) last = count;
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return last;
}

// ---- Keys and order -----------------------------------------------------------

void TRVDataGrid::SetKeyCount(int n) {
  keyCount_ = n;
  // Re-sorts the columns at once, even during an update, so column indexes held by a caller may no
  // longer fit.
  columns_.SetKeyCount(n);
  DropCursor();
  // Asked of the rows because keyCount_ already holds the new number. An unchanged count leaves
  // the row order alone.
  const int previous = rows_.KeyCount();
  rows_.SetKeyCount(n);
  if (n != previous) SortRows();
}

void TRVDataGrid::SetAutoSort(bool on) {
  if (on == autoSort_) return;
  autoSort_ = on;
  rows_.AutoSort = on;
  // Switching off keeps the present order. Switching on during an update leaves the sort to
  // EndUpdate.
  if (on) {
    DropCursor();
    SortRows();
  }
}

void TRVDataGrid::SortByCustomIndex(const std::vector<std::string>& names) {
  std::vector<int> positions;
  for (const auto& name : names) {
    // Splits at the first dot, so "A.B.C" means table A and field B.C; a name without a dot
    // matches the field in any table.
    const std::size_t dot = name.find('.');
    const std::string_view table = dot == std::string::npos ? std::string_view("*") : std::string_view(name).substr(0, dot);
    const std::string_view field = dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1);
    const int col = IndexOfColumn(table, field);
    // Unknown names are skipped. Positions are collected because the sort works on row buffers,
    // not on sorted column indexes.
    if (col >= 0) positions.push_back(columns_.Get(col)->Position());
  }
  if (positions.empty()) return;
  DropCursor();
  rows_.SortByPositions(positions);
}

void TRVDataGrid::SetNullValue(const std::string& text) {
  nullValue_ = text;
  columns_.SetNullText(text);
  // On a current row the unpacked values stay as they are. Rows are not rewritten, so an old null
  // text stored in them remains ordinary text.
  if (currentRow_ < 0) columns_.ResetValues();
}

// ---- Bulk -----------------------------------------------------------------------

std::string_view TRVDataGrid::CellView(int col, int row) const {
  // The result points into the row buffer or the list's null text, so it ends with the next change
  // to either. An edit still waiting under the cursor is not seen.
  const std::string& buffer = rows_.RowRef(row);
  const int pos = columns_.Get(col)->Position();
  std::size_t start = 0;
  for (int i = 0; i < pos; ++i) {
    const std::size_t p = buffer.find(kValueEnd, start);
    if (p == std::string::npos) return columns_.NullText();
    start = p + 1;
  }
  const std::size_t p = buffer.find(kValueEnd, start);
  if (p != std::string::npos) return std::string_view(buffer).substr(start, p - start);
  // No $1F behind it: a value cut short, or no value at all.
  std::size_t end = buffer.find(kRowEnd, start);
  if (end == std::string::npos) end = buffer.size();
  // Nothing before the row end means no value, hence the null text; an empty value with its own
  // separator was returned above as empty.
  if (end == start) return columns_.NullText();
  return std::string_view(buffer).substr(start, end - start);
}

// Follows CellView's rules for all columns in one pass. The result is indexed by position, not by
// column index, and points into the same storage.
void TRVDataGrid::SplitRow(int row, std::vector<std::string_view>& values) const {
  const std::string_view buffer = rows_.RowRef(row);
  const int n = ColumnCount();
  values.assign(n, columns_.NullText());
  int pos = 0;
  std::size_t start = 0;
  while (pos < n) {
    const std::size_t p = FindSeparator(buffer, start);
    if (p == std::string_view::npos || buffer[p] == kRowEnd) {
      const std::size_t end = p == std::string_view::npos ? buffer.size() : p;
      if (end > start) values[pos] = buffer.substr(start, end - start);
      break;
    }
    values[pos++] = buffer.substr(start, p - start);
    start = p + 1;
  }
}

void TRVDataGrid::Compact(bool deleteEmptyRows, bool deleteEmptyColumns) {
  DropCursor();
  std::vector<std::string_view> values;
  const int n = ColumnCount();
  // Rows go first, which leaves fewer to scan for empty columns. It cannot change that result, as
  // a dropped row has only null values outside the keys.
  if (deleteEmptyRows) {
    std::vector<std::string> kept;
    std::vector<std::string> all;
    for (int r = 0; r < RowCount(); ++r) {
      SplitRow(r, values);
      bool empty = true;
      // Without columns beyond the keys the loop never runs, and every row counts as empty.
      for (int c = keyCount_; c < n && empty; ++c) empty = IsNullText(values[columns_.Get(c)->Position()]);
      if (!empty) kept.push_back(rows_.RowRef(r));
    }
    // Skipped when every row was kept, since Swap would drop the rows' hash index for nothing.
    if (static_cast<int>(kept.size()) != RowCount()) {
      // Removing rows never breaks their order.
      rows_.Swap(kept, rows_.IsKeyOrdered());
    }
  }
  if (deleteEmptyColumns) {
    // Runs backwards because deleting column c shifts only the indexes above it. In a grid without
    // rows every non-key column counts as empty and goes.
    for (int c = ColumnCount() - 1; c >= keyCount_ && c >= 0; --c) {
      bool empty = true;
      for (int r = 0; r < RowCount() && empty; ++r) empty = IsNullText(CellView(c, r));
      if (empty) DeleteColumn(c);
    }
  }
}

void TRVDataGrid::Assign(const TRVDataGrid& other) {
  Clear();
  RemoveAllColumns();
  columns_.SetUpdating(true);
  // Adding in definition order gives each column the position it has in other, so the row buffers
  // can be taken over unchanged.
  for (int p = 0; p < other.ColumnCount(); ++p) {
    const TRVDataColumn* c = other.columns_.AtPosition(p);
    TRVDataColumn* mine = columns_.Get(columns_.Add(c->TableName(), c->FieldName(), c->DataType));
    mine->TableKind = c->TableKind;
    mine->RowAttribute = c->RowAttribute;
    mine->value_ = c->Value();
  }
  columns_.SetUpdating(updating_);
  rows_.Assign(other.rows_);
  // Both switches follow this grid's own state, not that of other.
  rows_.Updating = updating_;
  rows_.AutoSort = autoSort_;
  nullValue_ = other.nullValue_;
  Name = other.Name;
  // Comes after the columns and rows are in place and sorts the columns under the copied key
  // count, even during an update.
  SetKeyCount(other.keyCount_);
  columns_.Sort();
}

}  // namespace rv
