// The columns of an in-memory table.  A column is named by table and field;
// its position is the index of its value in every row buffer (definition
// order).  The list also keeps the columns in sorted order, the order in which
// every column index of the grid counts: key columns (position below KeyCount)
// first by position, then the others by table name and field name, ignoring
// ASCII case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/RVConstants.h"

namespace rv {

class TRVDataColumnList;

class TRVDataColumn {
public:
  const std::string& TableName() const { return tableName_; }
  const std::string& FieldName() const { return fieldName_; }
  // Renaming re-sorts the owning list, so lookups by name stay right.
  void SetTableName(const std::string& name);
  void SetFieldName(const std::string& name);

  TRVDataType DataType = dtUnknown;
  // 0 unknown table, 1 static (one row per product), 2 dynamic (positioned
  // rows); carried in the stream, decides how product XML writes the table.
  std::uint8_t TableKind = 0;
  // Marked by the sheet's PDF job for fields it writes as row attributes.
  bool RowAttribute = false;

  std::int32_t Position() const { return position_; }
  // The value in the current row (the null text without a current row).
  const std::string& Value() const { return value_; }

private:
  friend class TRVDataColumnList;
  friend class TRVDataGrid;
  TRVDataColumn(TRVDataColumnList* owner, std::string table, std::string field, TRVDataType type)
      : DataType(type), tableName_(std::move(table)), fieldName_(std::move(field)), owner_(owner) {}

  std::string tableName_;
  std::string fieldName_;
  std::int32_t position_ = 0;
  std::string value_;
  TRVDataColumnList* owner_;
};

class TRVDataColumnList {
public:
  TRVDataColumnList() = default;
  TRVDataColumnList(const TRVDataColumnList&) = delete;
  TRVDataColumnList& operator=(const TRVDataColumnList&) = delete;

  int Count() const { return static_cast<int>(sorted_.size()); }
  // By sorted index; nullptr outside the list.
  TRVDataColumn* Get(int col) const;
  // By definition order (position).
  TRVDataColumn* AtPosition(int position) const;

  // The sorted index of (table, field), adding the column when it is new.
  int Add(const std::string& table, const std::string& field, TRVDataType type);
  // See TRVDataGrid::IndexOfColumn.
  int IndexOf(std::string_view table, std::string_view field) const;
  // Removes the column; the ones behind it in definition order move up.
  void Delete(int col);
  void Clear();

  int KeyCount() const { return keyCount_; }
  void SetKeyCount(int n);
  bool Updating() const { return updating_; }
  void SetUpdating(bool on) { updating_ = on; }
  bool Sorted() const { return sorted_flag_; }
  void Sort();

  const std::string& NullText() const { return nullText_; }
  void SetNullText(const std::string& text) { nullText_ = text; }

  // Every column's value becomes the null text.
  void ResetValues();

  // Called by a column whose name changed.
  void ColumnRenamed();

private:
  bool Less(const TRVDataColumn* a, const TRVDataColumn* b) const;
  int IndexInSorted(const TRVDataColumn* c) const;

  std::vector<std::unique_ptr<TRVDataColumn>> byPosition_;
  std::vector<TRVDataColumn*> sorted_;
  int keyCount_ = 0;
  bool updating_ = false;
  bool sorted_flag_ = true;
  std::string nullText_;
};

}  // namespace rv
