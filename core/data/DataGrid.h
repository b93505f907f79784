// TRVDataGrid: the system's in-memory table.  Products, rates, addresses,
// categories, query results and standard fields travel between client, engine
// and server as grids, and the sheets' scripts read and write product data
// through them.
//
// A grid is a list of typed columns, each named by table and field, and a list
// of rows.  Every value is text; a row is one byte buffer (see DataGridBytes.h)
// so that a grid of many products keeps one allocation per row.  Cells are read
// and written through a cursor: the current row is unpacked into the columns'
// values and packed back into its buffer when the cursor moves on.  Column
// indexes count in sorted column order (DataColumn.h).  The first KeyCount
// columns are key columns; while AutoSort is on the rows stay sorted by their
// key values, ignoring ASCII case.
//
// A grid has no lock: it belongs to one thread at a time.
#pragma once

#include <thread>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DataBufferList.h"
#include "core/data/DataColumn.h"
#include "core/data/DataGridBytes.h"
#include "core/data/DataGridErrors.h"
#include "core/data/RVConstants.h"

namespace rv {

class TStream;

class TRVDataGrid {
public:
  TRVDataGrid();
  virtual ~TRVDataGrid();
  TRVDataGrid(const TRVDataGrid&) = delete;
  TRVDataGrid& operator=(const TRVDataGrid&) = delete;

  // A new, empty grid of the same class (the typed grids with their fixed
  // columns).
  virtual std::unique_ptr<TRVDataGrid> NewInstance() const;

  // Removes every column and row and empties NullValue (the columns' null
  // text is kept).  Typed grids re-create their fixed columns and key count.
  virtual void Clear();
  // Removes every row; no row is current.
  virtual void ClearRows();

  // ---- Columns ----------------------------------------------------------------
  // The sorted index of (table, field); a new column is appended in definition
  // order.
  int AddColumn(const std::string& table, const std::string& field, TRVDataType type);
  // The sorted index or -1.  Table "*" or "" matches any table (the first
  // column in sorted order with that field name).
  int IndexOfColumn(std::string_view table, std::string_view field) const;
  int ColumnCount() const { return columns_.Count(); }
  // Raises EListError outside the list.
  TRVDataColumn& GetColumn(int col) const;
  // Renames a column; the column order is kept sorted.
  void RenameColumn(int col, const std::string& table, const std::string& field);
  // Removes the column and its value from every row.
  void DeleteColumn(int col);
  // Clears the grid and copies Other's columns (names, type, kind) in
  // definition order, without rows.
  void AssignColumns(const TRVDataGrid& other);
  const TRVDataColumnList& Columns() const { return columns_; }

  // ---- Rows -------------------------------------------------------------------
  int RowCount() const { return rows_.Count(); }
  TRVDataBufferList& GetRows() { return rows_; }
  const TRVDataBufferList& GetRows() const { return rows_; }
  // Unless forceNew, a row that begins with the values is returned untouched.
  // Otherwise a row holding the values (for the first ColumnCount columns) is
  // added; with AutoSort on the result is its index after sorting.  Raises
  // EDataGridError for a value holding $1E or $1F.
  int AddRow(const std::vector<std::string>& values, bool forceNew = false);
  // AddRow of the two keys trimmed; unique returns an existing row.
  int AddKeyRow(const std::string& key1, const std::string& key2, bool unique);
  // The first row beginning with the values (ignoring ASCII case), or -1.
  // Does not move the cursor.
  int FindRow(const std::vector<std::string>& values) const;
  void DeleteRow(int row);
  // Appends a copy of Other's row buffer (same column layout assumed); no
  // re-sort, no cursor change.
  void AppendRowFrom(const TRVDataGrid& other, int row);
  // True when every non-key cell is empty after trimming ($AC is not empty).
  bool IsRowEmpty(int row);

  // ---- Cells (all move the cursor to the row) ---------------------------------
  // The empty text when col or row is out of range.
  std::string GetCell(int col, int row);
  // Raises EListError for a column or row out of range and
  // EDataGridError for a value holding $1E or $1F.  Posts at once unless
  // updating.
  void SetCell(int col, int row, std::string_view text);
  void SetCellInt(int col, int row, std::int64_t value);
  // 0 when empty or not an integer.
  std::int32_t GetCellInt(int col, int row);
  // The text; a dtDateTime cell holding a number as "YYYY-MM-DD HH:NN:SS".
  std::string GetCellXMLText(int col, int row);
  // Item of the cell (0 = whole cell); NullValue when the column is missing.
  std::string GetData(std::string_view table, std::string_view field, int row, int item);
  std::string GetDataInCol(int col, int row, int item);
  // Item 0 sets the whole cell; item N > 0 sets the N-th $B6 item, padding
  // with NullValue items; the cell becomes every item followed by $B6.
  void SetDataInCol(int col, int row, std::string_view text, int item);
  // Item <= 0 gives the text; else the item-th $B6-separated item (1-based;
  // the part behind the last $B6 counts), NullValue beyond it.
  std::string StrInPosition(std::string_view text, int item) const;
  // The items of the trimmed text, trailing null items not counted.
  static int NumItemsInString(std::string_view text);

  // ---- Cursor and updates -----------------------------------------------------
  int CurrentRow() const { return currentRow_; }
  // Posts the current row, then unpacks row (-1: no current row).  Raises
  // EListError for a row that does not exist (the cursor stays).
  void SetCurrentRow(int row);
  // Packs the column values into the current row's buffer.
  void PostRow();
  // No column or row sorting and no posting by SetCell until EndUpdate.
  // Updates do not nest.
  void BeginUpdate();
  // Posts and drops the cursor, sorts the columns when one was added,
  // deleted or renamed during the update and, with AutoSort on, the rows.
  void EndUpdate();
  bool Updating() const { return updating_; }

  // ---- Keys, order, null text -------------------------------------------------
  int KeyCount() const { return keyCount_; }
  void SetKeyCount(int n);
  bool AutoSort() const { return autoSort_; }
  void SetAutoSort(bool on);
  // Each name is "Table.Field" or a field of any table; missing columns are
  // ignored.  A later AutoSort re-sort restores key order.
  void SortByCustomIndex(const std::vector<std::string>& names);
  const std::string& NullValue() const { return nullValue_; }
  void SetNullValue(const std::string& text);
  std::string Name;

  // Removes rows whose non-key cells are all null and columns (behind the keys)
  // that are null in every row.
  virtual void Compact(bool deleteEmptyRows, bool deleteEmptyColumns);
  // Copies columns (with values and kinds), rows, NullValue, Name and KeyCount.
  void Assign(const TRVDataGrid& other);

  // ---- Binary form (inside a "QCMP" block) -------------------------------------
  // Posts the current row and writes the block at the stream's position.
  void SaveToStream(TStream& stream);
  // Replaces the grid's content with the block (or plain body) at the
  // stream's position.  The whole input is checked first: on any error the
  // grid is left as it was.
  void LoadFromStream(TStream& stream);
  void SaveToFile(const std::string& fileName);
  void LoadFromFile(const std::string& fileName);

  // ---- XML form ---------------------------------------------------------------
  // Data-grid XML lines for every row (row < 0) or one row.
  virtual void WriteXML(std::vector<std::string>& lines, bool includeEmpty, int row);
  // The lines of one row.
  virtual void WriteRowXML(std::vector<std::string>& lines, int row, bool includeEmpty);

  // The cell's text straight from the row buffer, without moving the cursor:
  // changes to the current row show only once it is posted.  The columns'
  // null text for a value the row lacks.  No range check.
  std::string_view CellView(int col, int row) const;

protected:
  // The declaration, the root element around the rows' lines (every row for
  // row < 0, else that row) and the root's end.
  void WriteXMLDocument(std::vector<std::string>& lines, bool includeEmpty, int row, std::string_view openRoot,
                        std::string_view closeRoot);
  // Every value of a row in definition order (the columns' null text for
  // values the row lacks).
  void SplitRow(int row, std::vector<std::string_view>& values) const;
  // Removes every column (typed grids included), keeping the rows.
  void RemoveAllColumns();

private:
  void CheckColumn(int col) const;
  void UnpackRow(const std::string& buffer);
  std::string PackRow() const;
  void DropCursor() { SetCurrentRow(-1); }
  void SortRows();

  TRVDataColumnList columns_;
  TRVDataBufferList rows_;
  int keyCount_ = 0;
  std::string nullValue_;
  int currentRow_ = -1;
  bool updating_ = false;
  std::thread::id updater_;  // the thread of the update under way
  bool autoSort_ = true;
};

// BeginUpdate unless the grid already updates, and EndUpdate on every way out
// of the scope (an exception too) when it began one: bulk loads nest inside
// callers that may have begun the update themselves.
class TRVGridUpdate {
public:
  explicit TRVGridUpdate(TRVDataGrid& grid) : grid_(grid), own_(!grid.Updating()) {
    if (own_) grid_.BeginUpdate();
  }
  ~TRVGridUpdate() {
    if (own_) grid_.EndUpdate();
  }
  TRVGridUpdate(const TRVGridUpdate&) = delete;
  TRVGridUpdate& operator=(const TRVGridUpdate&) = delete;

private:
  TRVDataGrid& grid_;
  bool own_;
};

}  // namespace rv
