// A cursor on one table, as the engine's table maintenance and data
// interfaces use it: open, range on the first key fields, walk the records
// in key order, seek a full key, edit, append, post, delete.
//
// The records of the current range are read once into memory (ranges are a
// product's rows); posts and deletes keep that copy in step, so walking a
// range never re-reads it.  Every write goes through the field's type and
// size (Value.h); a write outside a transaction is a transaction of its own.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Value.h"

#include "platform/text/AsciiCase.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace rv::db {

enum class TableState { dsInactive, dsBrowse, dsEdit, dsInsert };

class Table {
public:
  Table(Database& db, std::string tableName);

  const std::string& TableName() const { return name_; }
  Database& Owner() { return db_; }
  bool Exists();
  // Opens the table; raises EDbError "Table "X" does not exist." when it is
  // missing.  Open on an active table does nothing.
  void Open();
  // Closes the table; an edit in progress is cancelled.
  void Close();
  bool Active() const { return state_ != TableState::dsInactive; }
  // Reads the records again (after changes made through other cursors).
  void Refresh();

  const TableDesc& Desc() const { return desc_; }
  int FieldCount() const { return static_cast<int>(desc_.fields.size()); }
  // Index of a field ignoring case; -1 when the table has no such field.
  int FieldIndex(const std::string& name) const;
  const FieldDesc& Field(int i) const;

  // Limits the cursor to the records whose first key fields equal the
  // values given (converted to the key fields' types), then moves to the
  // first of them.
  void SetRange(const std::vector<Value>& keyPrefix);
  void CancelRange();
  // Reads the records of many ranges (key prefixes as SetRange takes them)
  // in a few statements, so that SetRange on one of them needs no query of
  // its own: a batch of products costs one pass instead of one per product.
  // A prefetched range serves one SetRange; posts and deletes through this
  // cursor drop the ranges they touch, and Refresh, Close and
  // DropPrefetched drop them all.  The caller keeps the copies within the
  // transaction they were read in (writes through other cursors are not
  // seen).
  void PrefetchRanges(const std::vector<std::vector<Value>>& keyPrefixes);
  void DropPrefetched();
  void First();
  void Next();
  bool Eof();
  std::size_t RecordCount();
  // Seeks the record of a full key within the current range; true when
  // found (the cursor is then on it).
  bool FindKey(const std::vector<Value>& key);

  // Fields of the current record, or of the edit buffer while editing.
  const Value& Get(int i);
  std::string Text(int i);
  bool IsNull(int i) { return Get(i).IsNull(); }
  // Sets a field of the edit buffer as the field's type demands; raises
  // EDbConvertError for a value the field refuses.
  void Set(int i, const Value& value);
  // The same, taking over a text that the field stores as it is.
  void Set(int i, Value&& value);
  void SetText(int i, std::string text);
  void Clear(int i);

  TableState State() const { return state_; }
  // Edit state on the current record (nothing when already editing).
  void Edit();
  // A new record with the fields' default values.
  void Append();
  // Stores the edit buffer.  With flush, a post outside a transaction is
  // synced to disk.  Raises EDbKeyViolation for a duplicate key.
  void Post(bool flush = false);
  void Cancel();
  // Deletes the current record; the cursor moves to the next one.
  void Delete();

private:
  struct Record {
    std::int64_t rowid = 0;
    std::string key;
    std::vector<Value> values;
  };
  enum Slot { kSelectRange, kSelectRanges, kSelectAll, kInsert, kUpdate, kDelete, kSlots };
  // Ranges read by one run of the kSelectRanges statement.
  static constexpr int kRangesPerSelect = 256;

  void CheckActive() const;
  void Load();
  void EnsureLoaded();
  std::string KeyOf(const std::vector<Value>& values) const;
  std::string PrefixOf(const std::vector<Value>& prefix) const;
  Statement& Stmt(Slot slot);
  std::string SqlFor(Slot slot) const;
  std::size_t InsertPosition(const std::string& key) const;
  bool InRange(const std::string& key) const;
  std::vector<FieldType> FieldTypes() const;
  // Drops the prefetched ranges that a record of these values lies in.
  void ForgetPrefetched(const std::vector<Value>& values);

  Database& db_;
  std::string name_;
  TableDesc desc_;
  std::vector<int> keyIndex_;
  std::unordered_map<std::string, int, TextHash, TextEqual> fieldIndex_;
  TableState state_ = TableState::dsInactive;
  bool ranged_ = false;
  std::string rangeLo_, rangeHi_;
  std::vector<Record> records_;
  std::size_t pos_ = 0;
  bool loaded_ = false;
  std::vector<Value> buffer_;
  // Prefetched ranges by their lower bound (the encoded key prefix).
  std::unordered_map<std::string, std::vector<Record>> prefetched_;
  std::uint64_t prefetchGeneration_ = 0;
  std::uint64_t generation_ = 0;
  Statement* stmts_[kSlots] = {};
};

}  // namespace rv::db
