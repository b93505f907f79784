// Product rows and product grids: the operations of TRVDBISAMDataInterface
// that move whole products between the stored tables and product grids.
#include "engine/storage/RVDataInterfaceDBISAM.h"

#include "core/base/DebugTrace.h"
#include "core/base/LocalTime.h"
#include "core/base/TextTrim.h"
#include "core/data/DataColumnGroupings.h"
#include "core/data/DataGridBytes.h"
#include "core/data/ProductDataGridList.h"
#include "core/data/ServerAccount.h"
#include "engine/storage/RVDBUtils.h"
#include "engine/storage/RVFieldText.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

#include <algorithm>

namespace rv {

namespace {

constexpr char kItemEnd = '\xB6';
constexpr const char* kPictureTable = "Picture";
constexpr const char* kAssortments = "Master_Assortments";

// Products whose rows are read ahead in one pass per table.
constexpr int kRowsPerPrefetch = 256;

bool IsDynamic(db::Table& t) { return t.FieldIndex("Dyn_Position") >= 0; }

// Opens a table not open yet.  An open cursor is not read again: within
// one call the cursors' ranges are the only writers and stay in step, and
// re-reading would throw away the ranges read ahead.
void EnsureOpen(db::Table& t) {
  if (!t.Active()) OpenTable(t);
}

// The key prefix of a product's rows: the model alone for the assortments
// of every dash code, else model and dash code.
std::vector<db::Value> ProductPrefix(db::Table& t, const std::string& model, const std::string& dash,
                                     bool allDashCodes) {
  if (allDashCodes && SameText(t.TableName(), kAssortments)) return {db::Value::Text(model)};
  return {db::Value::Text(model), db::Value::Text(dash)};
}

// Ranges the table on the product.
void RangeOnProduct(db::Table& t, const std::string& model, const std::string& dash, bool allDashCodes) {
  EnsureOpen(t);
  t.SetRange(ProductPrefix(t, model, dash, allDashCodes));
}

// Reads ahead, in each table, the rows of the products of grid rows
// [first, first + kRowsPerPrefetch), and drops them all when it ends, so
// no copy outlives the transaction it was read in.
class ProductPrefetch {
public:
  ProductPrefetch(TRVProductDataGrid& grid, std::vector<db::Table*> tables, bool allDashCodes)
      : grid_(grid), tables_(std::move(tables)), allDashCodes_(allDashCodes) {}
  ~ProductPrefetch() { Drop(); }
  ProductPrefetch(const ProductPrefetch&) = delete;
  ProductPrefetch& operator=(const ProductPrefetch&) = delete;

  // Reads the batch that row r starts, if it starts one.
  void AtRow(int r) {
    if (r % kRowsPerPrefetch != 0) return;
    Drop();
    const int last = std::min(grid_.RowCount(), r + kRowsPerPrefetch);
    // The keys straight from the row buffers, without unpacking every row;
    // posting the current row first puts its changes there.
    grid_.SetCurrentRow(-1);
    std::vector<std::pair<std::string, std::string>> keys;
    for (int k = r; k < last; ++k) keys.emplace_back(grid_.CellView(0, k), grid_.CellView(1, k));
    for (db::Table* t : tables_) {
      EnsureOpen(*t);
      std::vector<std::vector<db::Value>> prefixes;
      prefixes.reserve(keys.size());
      for (const auto& [model, dash] : keys) prefixes.push_back(ProductPrefix(*t, model, dash, allDashCodes_));
      t->PrefetchRanges(prefixes);
    }
  }

private:
  void Drop() {
    for (db::Table* t : tables_) t->DropPrefetched();
  }

  TRVProductDataGrid& grid_;
  std::vector<db::Table*> tables_;
  bool allDashCodes_;
};

// Adds the table to the list unless it is there.
void AddOnce(std::vector<db::Table*>& tables, db::Table& t) {
  if (std::find(tables.begin(), tables.end(), &t) == tables.end()) tables.push_back(&t);
}

// The cell of one field over the ranged records: the first record's text
// for a static table, every position's text followed by the item mark for
// a dynamic one.
std::string CellOf(db::Table& t, int field, bool dynamic, bool byRecordNumber) {
  t.First();
  if (!dynamic) return GridSafeText(FieldText(t, field));
  int posField = t.FieldIndex("Dyn_Position");
  std::vector<std::string> items;
  int recordNumber = 0;
  for (; !t.Eof(); t.Next()) {
    ++recordNumber;
    std::int64_t pos = byRecordNumber ? recordNumber : t.Get(posField).AsInteger();
    if (pos <= 0) continue;
    // Positions come from the table: keep the array within what a grid cell
    // can sensibly hold.
    if (pos > 100000) continue;
    if (items.size() < static_cast<std::size_t>(pos)) items.resize(static_cast<std::size_t>(pos));
    items[static_cast<std::size_t>(pos - 1)] = GridSafeText(FieldText(t, field));
  }
  std::string cell;
  for (const std::string& item : items) cell += item + kItemEnd;
  return cell;
}

// Sets the cell from the ranged records; a static field's stored text goes
// to the grid without the copies of CellOf when it can stand as it is.
void SetCellOf(TRVDataGrid& grid, int col, int row, db::Table& t, int field, bool dynamic, bool byNumber) {
  if (!dynamic) {
    t.First();
    if (const std::string* text = StoredTextAsIs(t.Field(field), t.Get(field))) {
      grid.SetCell(col, row, *text);
      return;
    }
  }
  grid.SetCell(col, row, CellOf(t, field, dynamic, byNumber));
}

}  // namespace

std::int32_t TRVDBISAMDataInterface::LoadProducts(TRVProductDataGrid& grid, bool allDashCodes) {
  TRVGridUpdate update(grid);
  // One read transaction for all products: a snapshot per product would
  // cost more than reading its rows.
  database_.Read([&] { LoadProductRows(grid, allDashCodes); });
  int author = grid.IndexOfColumn("*", "stdLastAuthor");
  if (author >= 0) {
    for (int r = 0; r < grid.RowCount(); ++r) {
      if (SameText(grid.GetCell(author, r), kServerAccountName)) grid.SetCell(author, r, kServerAccountShownAs);
    }
  }
  return RESULT_OK;
}

void TRVDBISAMDataInterface::LoadProductRows(TRVProductDataGrid& grid, bool allDashCodes) {
  bool fullMode = true;
  for (int c = 2; c < grid.ColumnCount(); ++c) {
    if (!SameText(grid.GetColumn(c).TableName(), kPictureTable)) fullMode = false;
  }
  if (fullMode) {
    std::vector<db::Table*> all;
    for (int i = 0; i < tables_.Count(); ++i) all.push_back(&tables_.Get(i));
    ProductPrefetch prefetch(grid, all, allDashCodes);
    for (int r = 0; r < grid.RowCount(); ++r) {
      prefetch.AtRow(r);
      std::string model = grid.GetModelNumber(r), dash = grid.GetDashCode(r);
      for (int i = 0; i < tables_.Count(); ++i) {
        db::Table& t = tables_.Get(i);
        RangeOnProduct(t, model, dash, allDashCodes);
        bool dynamic = IsDynamic(t);
        bool byNumber = dynamic && allDashCodes && SameText(t.TableName(), kAssortments);
        if (t.RecordCount() > 0) {
          for (int f = dynamic ? 3 : 2; f < t.FieldCount(); ++f) {
            const db::FieldDesc& fd = t.Field(f);
            int col = grid.AddColumn(t.TableName(), fd.name, FieldTypeToRVDataType(fd.type));
            grid.GetColumn(col).TableKind = dynamic ? 2 : 1;
            SetCellOf(grid, col, r, t, f, dynamic, byNumber);
          }
        }
        t.CancelRange();
      }
    }
  } else {
    std::vector<int> cols;
    for (int c = 2; c < grid.ColumnCount(); ++c) {
      if (!SameText(grid.GetColumn(c).TableName(), kPictureTable)) cols.push_back(c);
    }
    // Each column's table and field, found once for all rows.
    struct ColumnSource {
      int col;
      db::Table* table;
      int field;
      bool dynamic;
      bool byNumber;
    };
    std::vector<ColumnSource> sources;
    std::vector<db::Table*> used;
    for (int c : cols) {
      TRVDataColumn& column = grid.GetColumn(c);
      db::Table& t = tables_.FindTable(column.TableName());
      OpenTable(t);
      AddOnce(used, t);
      bool dynamic = IsDynamic(t);
      column.TableKind = dynamic ? 2 : 1;
      int f = t.FieldIndex(column.FieldName());
      if (f >= 0 && column.DataType == dtUnknown) column.DataType = FieldTypeToRVDataType(t.Field(f).type);
      sources.push_back({c, &t, f, dynamic, dynamic && allDashCodes && SameText(t.TableName(), kAssortments)});
    }
    ProductPrefetch prefetch(grid, used, allDashCodes);
    for (int r = 0; r < grid.RowCount(); ++r) {
      prefetch.AtRow(r);
      std::string model = grid.GetModelNumber(r), dash = grid.GetDashCode(r);
      db::Table* current = nullptr;
      for (const ColumnSource& s : sources) {
        if (s.table != current) {
          if (current) current->CancelRange();
          current = s.table;
          RangeOnProduct(*current, model, dash, allDashCodes);
        }
        // A cell the tables have nothing for is emptied.
        bool stored = current->RecordCount() > 0 && s.field >= 0;
        if (stored)
          SetCellOf(grid, s.col, r, *current, s.field, s.dynamic, s.byNumber);
        else
          grid.SetCell(s.col, r, std::string_view());
      }
      if (current) current->CancelRange();
    }
  }
}

void TRVDBISAMDataInterface::DiscardCursors() {
  // After a rollback the cursors' copies of their ranges no longer match
  // the tables: read them again on next use.
  for (int i = 0; i < tables_.Count(); ++i) {
    db::Table& t = tables_.Get(i);
    if (t.Active()) t.Refresh();
  }
}

void TRVDBISAMDataInterface::DeleteProductRows(const std::string& modelNumber, const std::string& dashCode) {
  database_.Write([&] {
    for (int i = 0; i < tables_.Count(); ++i) {
      db::Table& t = tables_.Get(i);
      RangeOnProduct(t, modelNumber, dashCode, false);
      while (t.RecordCount() > 0) {
        t.First();
        t.Delete();
      }
      t.CancelRange();
    }
  });
}

std::int32_t TRVDBISAMDataInterface::DeleteProducts(TRVProductDataGrid& grid) {
  // One transaction for the whole grid: a failure leaves every product.
  try {
    database_.Write([&] {
      for (int r = 0; r < grid.RowCount(); ++r) DeleteProductRows(grid.GetModelNumber(r), grid.GetDashCode(r));
    }, true);
  } catch (...) {
    DiscardCursors();
    throw;
  }
  return RESULT_OK;
}

namespace {

struct PostFailure {
  std::string message;
};

// A row names a product that is not stored and new products are not allowed.
struct MissingProduct {};

struct TableTarget {
  db::Table* table = nullptr;
  bool isMain = false;
  bool dynamic = false;
  int versionField = -1;
  int statusField = -1;
  std::vector<int> fieldOf;          // per column of the per-table grid
  std::vector<TRVDataType> types;    // per column

  void Bind(db::Table& t, TRVProductDataGrid& part, const std::string& saveMain) {
    EnsureOpen(t);
    table = &t;
    isMain = SameText(t.TableName(), saveMain);
    dynamic = IsDynamic(t);
    versionField = t.FieldIndex("stdVersion");
    statusField = t.FieldIndex("stdRVStatus");
    for (int c = 0; c < part.ColumnCount(); ++c) {
      TRVDataColumn& col = part.GetColumn(c);
      fieldOf.push_back(c < 2 ? -1 : t.FieldIndex(col.FieldName()));
      types.push_back(col.DataType);
    }
  }
};

// The rows one product gives a table: read from the groupings' items when
// every per-table grid lines up with its group column for column (its
// column c holds the group's column c - 2), so that the per-table grids
// need not be filled and read back for every product; else from the
// per-table grid that SplitRow filled.
class TableRows {
public:
  TableRows(TRVProductDataGrid& part, const TRVDataColumnGroupings& groupings, bool direct)
      : part_(part), groupings_(groupings), direct_(direct) {
    if (direct_ && part_.ColumnCount() > 0) group_ = groupings_.IndexOfTable(part_.GetColumn(0).TableName());
  }
  int Count() const { return direct_ ? (group_ < 0 ? 0 : groupings_.GetGroup(group_).MaxItems) : part_.RowCount(); }
  bool IsEmpty(int k) {
    if (!direct_) return part_.IsRowEmpty(k);
    for (int c = 2; c < part_.ColumnCount(); ++c)
      if (!TrimControl(groupings_.GetItem(group_, c - 2, k)).empty()) return false;
    return true;
  }
  const std::string& Cell(int c, int k) {
    if (direct_) return groupings_.GetItem(group_, c - 2, k);
    scratch_ = part_.GetCell(c, k);
    return scratch_;
  }

private:
  TRVProductDataGrid& part_;
  const TRVDataColumnGroupings& groupings_;
  bool direct_;
  int group_ = -1;
  std::string scratch_;
};

// Whether every per-table grid with fields has a group of the same columns
// (a grid without a group gets no rows from SplitRow either).
bool GroupsLineUp(const TRVProductDataGridList& perTable, const TRVDataColumnGroupings& groupings) {
  for (int g = 0; g < perTable.Count(); ++g) {
    TRVProductDataGrid& part = perTable.GetGrid(g);
    if (part.ColumnCount() <= 2) continue;
    const int group = groupings.IndexOfTable(part.GetColumn(0).TableName());
    if (group < 0) continue;
    if (static_cast<int>(groupings.GetGroup(group).Columns.size()) != part.ColumnCount() - 2) return false;
  }
  return true;
}

}  // namespace

std::int32_t TRVDBISAMDataInterface::SaveProducts(TRVProductDataGrid& grid, bool updateVersions, bool allowNew,
                                                  bool replaceRows) {
  int revisedCol = grid.IndexOfColumn("*", "stdLastRevised");
  if (revisedCol < 0) return ERROR_MISSING_REVISED_DATE;
  const std::string saveMain = grid.GetColumn(revisedCol).TableName();
  TRVGridUpdate update(grid);
  TRVProductDataGridList perTable;
  perTable.SplitColumns(saveMain, grid);
  for (int i = 0; i < perTable.Count(); ++i) perTable.GetGrid(i).SetAutoSort(false);
  TRVDataColumnGroupings groupings;
  groupings.Build(grid, saveMain, false, false, 0);
  const double now = Norv_NextChangeStampUTC();
  const int versionCol = grid.IndexOfColumn("*", "stdVersion");
  const bool hasStatusCol = grid.IndexOfColumn("*", "stdRVStatus") >= 0;
  const bool direct = GroupsLineUp(perTable, groupings);

  // Each per-table grid's table and the fields of its columns, found once.
  std::vector<TableTarget> targets(static_cast<std::size_t>(perTable.Count()));
  // The tables whose rows a product's save reads: read ahead per batch.
  std::vector<db::Table*> read;
  if (updateVersions && tables_.IndexOfTable(saveMain) >= 0) AddOnce(read, tables_.FindTable(saveMain));
  for (int g = 0; g < perTable.Count(); ++g) {
    TRVProductDataGrid& part = perTable.GetGrid(g);
    if (part.ColumnCount() <= 2) continue;
    const int i = tables_.IndexOfTable(part.GetColumn(0).TableName());
    if (i >= 0) AddOnce(read, tables_.Get(i));
  }
  std::string model, dash;
  int step = 0;
  // One transaction for the whole grid: WriteAtomically rolls it back and
  // re-reads the cursors on any failure, so nothing of the call is kept.
  try {
    WriteAtomically([&] {
      ProductPrefetch prefetch(grid, read, false);
      for (int r = 0; r < grid.RowCount(); ++r) {
        prefetch.AtRow(r);
        model = grid.GetModelNumber(r);
        dash = grid.GetDashCode(r);
        step = 0;
        if (Trim(model).empty()) continue;
        if (replaceRows) DeleteProductRows(model, dash);
        std::int64_t storedVersion = 0;
        // The main table stays ranged on the product for its own rows below.
        db::Table* rangedMain = nullptr;
        if (updateVersions) {
          step = 1;
          db::Table& main = tables_.FindTable(saveMain);
          RangeOnProduct(main, model, dash, false);
          int vf = main.FieldIndex("stdVersion");
          if (main.RecordCount() > 0 && vf >= 0) {
            main.First();
            storedVersion = main.Get(vf).AsInteger();
          }
          rangedMain = &main;
          step = 2;
          grid.SetCell(revisedCol, r, FloatToStr(now));
          if (hasStatusCol && grid.GetStatusCode(r) == 0) grid.SetStatusCode(r, 3);
          if (versionCol >= 0) grid.SetCell(versionCol, r, std::to_string(storedVersion + 1));
        }
        step = 3;
        if (direct)
          groupings.FillItems(grid, r, saveMain);
        else
          perTable.SplitRow(grid, r, &groupings, false, saveMain);
        for (int g = 0; g < perTable.Count(); ++g) {
          TRVProductDataGrid& part = perTable.GetGrid(g);
          TableRows rows(part, groupings, direct);
          if (rows.Count() == 0 || part.ColumnCount() <= 2) continue;
          step = 4;
          TableTarget& target = targets[static_cast<std::size_t>(g)];
          if (!target.table) target.Bind(tables_.FindTable(part.GetColumn(0).TableName()), part, saveMain);
          db::Table& table = *target.table;
          const bool isMain = target.isMain;
          step = 5;
          EnsureOpen(table);
          const bool dynamic = target.dynamic;
          step = 6;
          if (&table != rangedMain) table.SetRange({db::Value::Text(model), db::Value::Text(dash)});
          for (int k = 0; k < rows.Count(); ++k) {
            bool appended = false;
            if (dynamic) {
              step = 7;
              db::Value position = db::Value::Integer(k + 1);
              if (table.FindKey({db::Value::Text(model), db::Value::Text(dash), position})) {
                table.Edit();
              } else {
                if (rows.IsEmpty(k)) continue;
                table.Append();
                table.Set(0, db::Value::Text(model));
                table.Set(1, db::Value::Text(dash));
                table.Set(2, position);
                appended = true;
              }
            } else {
              step = 8;
              if (table.RecordCount() > 0) {
                table.First();
                table.Edit();
              } else {
                if (!isMain && rows.IsEmpty(k)) continue;
                if (isMain && !allowNew) throw MissingProduct{};
                table.Append();
                table.Set(0, db::Value::Text(model));
                table.Set(1, db::Value::Text(dash));
                appended = true;
              }
            }
            const int vf = target.versionField;
            db::Value keptVersion = isMain && vf >= 0 ? table.Get(vf) : db::Value();
            step = 9;
            for (int c = 2; c < part.ColumnCount(); ++c) {
              int f = target.fieldOf[static_cast<std::size_t>(c)];
              if (f < 0) throw PostFailure{"Field '" + part.GetColumn(c).FieldName() + "' not found"};
              const TRVDataType type = target.types[static_cast<std::size_t>(c)];
              const std::string& cell = rows.Cell(c, k);
              // A text cut to the field's size would be lost without a word.
              if (!TextFitsField(table.Field(f), type, cell))
                throw PostFailure{"The text of field '" + part.GetColumn(c).FieldName() + "' is longer than its size of " +
                                  std::to_string(table.Field(f).size) + " characters"};
              SetFieldFromText(table, f, type, cell);
            }
            if (isMain) {
              step = 10;
              if (vf >= 0) {
                // Without version updates the stored version stays; only a
                // new product starts at 1.
                if (updateVersions)
                  table.Set(vf, db::Value::Integer(storedVersion + 1));
                else
                  table.Set(vf, appended || keptVersion.IsNull() ? db::Value::Integer(1) : keptVersion);
              }
              const int sf = target.statusField;
              if (sf >= 0) {
                std::uint16_t status = NormalizeProductStatus(static_cast<std::int32_t>(table.Get(sf).AsInteger()));
                if ((status & 0xFF) == 0) status = static_cast<std::uint16_t>((status & 0xFF00) | 3);
                table.Set(sf, db::Value::Integer(status));
              }
            }
            step = 11;
            table.Post();
          }
          table.CancelRange();
        }
        if (rangedMain) rangedMain->CancelRange();
      }
    });
  } catch (const MissingProduct&) {
    Norv_DebugStr("Post Rollback");
    return ERROR_NONEXISTENT_PRODUCT;
  } catch (const PostFailure& e) {
    Norv_DebugStr("Post Rollback");
    throw ERVPostException("Product " + model + " (" + dash + ") raised Error (" + std::to_string(step) + "): " +
                           e.message);
  } catch (const std::exception& e) {
    Norv_DebugStr("Post Rollback");
    throw ERVPostException("Product " + model + " (" + dash + ") raised Error (" + std::to_string(step) + "): " +
                           e.what());
  }
  return RESULT_OK;
}

}  // namespace rv
