// Table definitions: the fields of one table (TRVFieldDefList) and the
// definitions of every table of a sheet or of a database's global tables
// (TRVFieldDefListObjectList).  The engine creates and restructures tables
// from them, and passes them between its open sheets and its data interfaces
// as a binary stream.
#pragma once

#include "core/base/ReadWriteLock.h"
#include "core/data/RVConstants.h"
#include "platform/stream/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv {

// One field of a table.
struct TRVFieldDef {
  std::string FieldName;
  std::string TableName;
  // The field's previous name: a restructure carries its values over.
  std::string OldName;
  std::int32_t Size = 0;
  TRVDataType DataType = dtUnknown;
  // The table the rows come from on restructure (the sheet's old table).
  std::string SourceTable;
  // The field's default in the table, for instance "-1".
  std::string DefaultValue;

  bool operator==(const TRVFieldDef&) const = default;
};

// The fields of one table in order, with its key and version.
class TRVFieldDefList {
public:
  TRVFieldDefList() { Clear(); }

  // The index fields in order; callers append to it directly.
  std::vector<std::string> KeyFields;
  // The sheet version's time-of-day part (minor) and day part (major).
  std::uint16_t VersionTime = 0;
  std::uint16_t VersionDate = 0;
  // The table's description.
  std::string Caption;

  // No definitions, no key fields, empty caption, both versions 0.
  void Clear();
  // Appends a definition and answers its index.  The size is kept only for
  // dtString, dtMemo and dtXML; dtGUID gets 16, every other type 0.
  int AddFieldDef(const std::string& tableName, const std::string& sourceTable,
                  const std::string& fieldName, const std::string& oldName, TRVDataType dataType,
                  std::int32_t size, const std::string& defaultValue);
  // Appends a copy of every definition of another list.
  void AddFieldDefs(const TRVFieldDefList& other);
  int GetCount() const { return static_cast<int>(defs_.size()); }
  // Raises std::out_of_range for an index outside the list.
  const TRVFieldDef& GetFieldDef(int index) const;
  TRVFieldDef& GetFieldDef(int index);
  // The index of the field (ignoring case), -1 when none.
  int IndexOfField(const std::string& fieldName) const;
  // The key field names joined by ";" ('' without key fields).
  std::string GetKeyFieldsText() const;
  // The table's name: the table name of its first definition ('' when empty).
  std::string TableName() const;
  void SetVersionDate(std::uint16_t value) { VersionDate = value; }
  void SetVersionTime(std::uint16_t value) { VersionTime = value; }

  // Sorts the definitions by table, then the key and standard fields in
  // their fixed order before the others (by name ignoring case), removes
  // duplicates of one table and field, and moves the key fields to the
  // front in key order.
  void Normalize();

  void SaveToStream(TStream& stream) const;
  // Replaces the contents with a list read from the stream (every
  // definition through AddFieldDef, so the size rule applies on reading
  // too).  A damaged stream raises EStreamError and leaves the list as it
  // was.
  void LoadFromStream(TStream& stream);

  bool operator==(const TRVFieldDefList&) const = default;

private:
  std::vector<TRVFieldDef> defs_;
};

// The order number of a field in a table: 0 ModelNumber, 1 DashCode,
// 2 Dyn_Position, 3-16 the other standard fields in their table's order; -1
// for any other name (trimmed, ignoring case).
int FieldOrderNumber(const std::string& fieldName);

// An owning list of table definitions, one per table, guarded by a
// read/write lock: request threads read single lists while another thread
// may load the whole list anew.
class TRVFieldDefListObjectList {
public:
  TRVFieldDefListObjectList() = default;
  TRVFieldDefListObjectList(const TRVFieldDefListObjectList&) = delete;
  TRVFieldDefListObjectList& operator=(const TRVFieldDefListObjectList&) = delete;

  int GetCount() const;
  // The list at Index (under the read lock); raises std::out_of_range.  The
  // list stays valid until this list is cleared or loaded again.
  TRVFieldDefList& GetList(int index) const;
  // Appends a list (under the write lock) and answers its index.
  int Add(std::unique_ptr<TRVFieldDefList> list);
  void Clear();
  // Appends each definition's table name whenever it differs (ignoring
  // case) from the name appended last.
  void GetTableNames(std::vector<std::string>& names) const;

  // The count, then each list.
  void SaveToStream(TStream& stream) const;
  // Under the write lock: clears, then reads the count and the lists.  A
  // damaged stream raises EStreamError and leaves the list as it was.
  void LoadFromStream(TStream& stream);
  // Becomes a copy of other, through the stream form.
  void AssignFrom(const TRVFieldDefListObjectList& other);

private:
  mutable TRVReadWriteLock lock_;
  std::vector<std::unique_ptr<TRVFieldDefList>> lists_;
};

}  // namespace rv
