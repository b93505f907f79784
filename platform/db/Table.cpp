/*
 * Reads a table's records, all of them or one key range, into records_ and moves a cursor, pos_,
 * over that copy. Open fetches the description and no records; loaded_ says whether records_ holds
 * them, and EnsureLoaded reads them on first need. Edit and Append fill buffer_, Set changes it,
 * and Post writes it to the database and then mends records_ in place instead of reading again.
 * Moving the cursor or setting a range drops an unposted edit. Searching and mending both count on
 * the records_ of a keyed table being in the byte order of the stored key.
 */
#include "platform/db/Table.h"

#include "platform/db/DbError.h"
#include "platform/db/KeyEncoding.h"
#include "platform/text/CodePage.h"

#include <sqlite3.h>

#include <algorithm>

namespace rv::db {

Table::Table(Database& db, std::string tableName) : db_(db), name_(std::move(tableName)) {}

bool Table::Exists() { return db_.TableExists(name_); }

void Table::Open() {
  if (Active()) return;
  desc_ = db_.Describe(name_);
  name_ = desc_.name;
  keyIndex_.clear();
  for (const std::string& k : desc_.keyFields) keyIndex_.push_back(desc_.IndexOfField(k));
  fieldIndex_.clear();
  for (std::size_t i = 0; i < desc_.fields.size(); ++i) fieldIndex_.emplace(desc_.fields[i].name, static_cast<int>(i));
  ranged_ = false;
  loaded_ = false;
  records_.clear();
  prefetched_.clear();
  pos_ = 0;
  state_ = TableState::dsBrowse;
}

int Table::FieldIndex(const std::string& name) const {
  auto it = fieldIndex_.find(name);
  return it == fieldIndex_.end() ? -1 : it->second;
}

void Table::Close() {
  state_ = TableState::dsInactive;
  records_.clear();
  prefetched_.clear();
  buffer_.clear();
  loaded_ = false;
  ranged_ = false;
}

// The range stays set. The next access loads afresh, and Load puts the cursor back on the first
// record.
void Table::Refresh() {
  CheckActive();
  if (state_ != TableState::dsBrowse) Cancel();
  loaded_ = false;
  prefetched_.clear();
}

void Table::CheckActive() const {
  if (!Active()) throw EDbError("Table " + name_ + " is not open");
}

const FieldDesc& Table::Field(int i) const {
  if (i < 0 || i >= FieldCount())
    throw EDbError("Field index " + std::to_string(i) + " out of range in table " + name_);
  return desc_.fields[static_cast<std::size_t>(i)];
}

// The order of columns and parameters is a contract with Load, PrefetchRanges and Post, which read
// and bind by position; a change here has to be made there too.
std::string Table::SqlFor(Slot slot) const {
  std::string cols;
  for (const FieldDesc& f : desc_.fields) cols += ", " + QuoteIdentifier(f.name, "field name");
  const std::string t = QuoteIdentifier(desc_.name, "table name"), key = QuoteIdentifier(kKeyColumn);
  const std::string order = keyIndex_.empty() ? " ORDER BY rowid" : " ORDER BY " + key;
  switch (slot) {
    case kSelectRange:
      return "SELECT rowid, " + key + cols + " FROM " + t + " WHERE " + key + " >= ? AND " + key + " < ?" + order;
    case kSelectRanges: {
      // One row of (range number, low, high) per range; unbound rows are
      // null and match nothing.  The rows come in no set order: the caller
      // sorts each range.
      std::string ranges, tcols;
      for (int i = 0; i < kRangesPerSelect; ++i) ranges += i ? ", (?, ?, ?)" : "(?, ?, ?)";
      for (const FieldDesc& f : desc_.fields) tcols += ", t." + QuoteIdentifier(f.name, "field name");
      const std::string ranged = QuoteIdentifier("_rvranges");
      return "WITH " + ranged + " (i, lo, hi) AS (VALUES " + ranges + ") SELECT r.i, t.rowid, t." + key + tcols +
             " FROM " + ranged + " AS r JOIN " + t + " AS t ON t." + key + " >= r.lo AND t." + key + " < r.hi";
    }
    case kSelectAll:
      return "SELECT rowid, " + key + cols + " FROM " + t + order;
    case kInsert: {
      std::string marks;
      for (std::size_t i = 0; i < desc_.fields.size(); ++i) marks += "?, ";
      return "INSERT INTO " + t + " (" + cols.substr(2) + ", " + key + ") VALUES (" + marks + "?)";
    }
    case kUpdate: {
      std::string sets;
      for (const FieldDesc& f : desc_.fields) sets += QuoteIdentifier(f.name, "field name") + " = ?, ";
      return "UPDATE " + t + " SET " + sets + key + " = ? WHERE rowid = ?";
    }
    case kDelete:
      return "DELETE FROM " + t + " WHERE rowid = ?";
    case kSlots:
      break;
  }
  return "";
}

// Statement pointers are kept only while the database's generation stays the same. The statement
// returned is reset by the next call for the same slot, so one use has to end before another
// starts.
Statement& Table::Stmt(Slot slot) {
  if (generation_ != db_.Generation()) {
    for (Statement*& s : stmts_) s = nullptr;
    generation_ = db_.Generation();
  }
  if (!stmts_[slot]) stmts_[slot] = &db_.Cached(Win1252ToUtf8(SqlFor(slot)));
  // Cached may have invalidated nothing, but a statement from the cache is
  // shared: always start it afresh.
  stmts_[slot]->Reset();
  return *stmts_[slot];
}

std::string Table::KeyOf(const std::vector<Value>& values) const {
  if (keyIndex_.empty()) return std::string();
  std::string key;
  for (int k : keyIndex_)
    AppendKeyPart(key, desc_.fields[static_cast<std::size_t>(k)].type, values[static_cast<std::size_t>(k)]);
  return key;
}

// Takes the values in key field order, fewer than all if wished, and coerces them as Set does, so
// that they encode to the same bytes as the stored ones.
std::string Table::PrefixOf(const std::vector<Value>& prefix) const {
  if (prefix.size() > keyIndex_.size())
    throw EDbError("Table " + name_ + " has only " + std::to_string(keyIndex_.size()) + " key fields");
  std::string key;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const FieldDesc& f = desc_.fields[static_cast<std::size_t>(keyIndex_[i])];
    AppendKeyPart(key, f.type, CoerceValue(f, prefix[i]));
  }
  return key;
}

void Table::Load() {
  Statement& st = Stmt(ranged_ ? kSelectRange : kSelectAll);
  if (ranged_) {
    st.Bind(1, Value::Bytes(rangeLo_));
    st.Bind(2, Value::Bytes(rangeHi_));
  }
  records_.clear();
  const std::vector<FieldType> types = FieldTypes();
  while (st.Step()) {
    Record r;
    r.rowid = st.ColumnInt(0);
    Value k = st.Column(1);
    r.key = k.Str();
    st.RowAs(2, types, r.values);
    records_.push_back(std::move(r));
  }
  st.Reset();
  pos_ = 0;
  loaded_ = true;
}

std::vector<FieldType> Table::FieldTypes() const {
  std::vector<FieldType> types;
  types.reserve(desc_.fields.size());
  for (const FieldDesc& f : desc_.fields) types.push_back(f.type);
  return types;
}

void Table::PrefetchRanges(const std::vector<std::vector<Value>>& keyPrefixes) {
  CheckActive();
  if (keyIndex_.empty()) throw EDbError("Table " + name_ + " has no key to set a range on");
  if (prefetchGeneration_ != db_.Generation()) prefetched_.clear();
  prefetchGeneration_ = db_.Generation();
  // The ranges not held yet; the map's nodes stay put as it grows.
  std::vector<std::pair<std::string, std::vector<Record>*>> wanted;
  for (const std::vector<Value>& prefix : keyPrefixes) {
    // A prefix given twice, or still held from an earlier call, adds nothing and is not read
    // again. A range without records keeps an empty vector, which SetRange takes as a valid
    // answer.
    auto [it, added] = prefetched_.try_emplace(PrefixOf(prefix));
    if (added) wanted.emplace_back(it->first, &it->second);
  }
  const std::vector<FieldType> types = FieldTypes();
  try {
    for (std::size_t first = 0; first < wanted.size(); first += kRangesPerSelect) {
      const std::size_t n = std::min<std::size_t>(kRangesPerSelect, wanted.size() - first);
      // Stmt clears the bindings of the batch before, so a shorter last batch leaves its spare
      // ranges null.
      Statement& st = Stmt(kSelectRanges);
      for (std::size_t j = 0; j < n; ++j) {
        const int at = static_cast<int>(3 * j);
        const std::string& lo = wanted[first + j].first;
        st.Bind(at + 1, Value::Integer(static_cast<std::int64_t>(j)));
        st.Bind(at + 2, Value::Bytes(lo));
        st.Bind(at + 3, Value::Bytes(KeyPrefixEnd(lo)));
      }
      while (st.Step()) {
        const std::int64_t j = st.ColumnInt(0);
        if (j < 0 || static_cast<std::size_t>(j) >= n) throw EDbError("Table " + name_ + ": stray range row");
        Record r;
        r.rowid = st.ColumnInt(1);
        r.key = st.Column(2).Str();
        st.RowAs(3, types, r.values);
        wanted[first + static_cast<std::size_t>(j)].second->push_back(std::move(r));
      }
      st.Reset();
    }
  } catch (...) {
    // An entry left behind half filled would pass for the whole range in SetRange, so all of this
    // call's new ones go.
    for (const auto& w : wanted) prefetched_.erase(w.first);
    throw;
  }
  // SetRange hands these vectors out as records_, which InsertPosition searches by halving, so
  // they need the key order.
  for (const auto& w : wanted)
    std::sort(w.second->begin(), w.second->end(), [](const Record& a, const Record& b) { return a.key < b.key; });
}

void Table::DropPrefetched() { prefetched_.clear(); }

void Table::ForgetPrefetched(const std::vector<Value>& values) {
  if (prefetched_.empty()) return;
  // A record lies in the ranges of its key's leading fields.
  std::string key;
  // With the key (7, A) this drops the ranges held for (7) and for (7, A); SetRange then reads
  // them again.
  for (int k : keyIndex_) {
    AppendKeyPart(key, desc_.fields[static_cast<std::size_t>(k)].type, values[static_cast<std::size_t>(k)]);
    prefetched_.erase(key);
  }
}

void Table::EnsureLoaded() {
  CheckActive();
  if (!loaded_) Load();
}

void Table::SetRange(const std::vector<Value>& keyPrefix) {
  CheckActive();
  if (state_ != TableState::dsBrowse) Cancel();
  if (keyIndex_.empty()) throw EDbError("Table " + name_ + " has no key to set a range on");
  // An empty prefix is allowed: the range then runs from the empty string to $FF and takes in
  // every encoded key, as these begin with 1 or 2.
  rangeLo_ = PrefixOf(keyPrefix);
  rangeHi_ = KeyPrefixEnd(rangeLo_);
  ranged_ = true;
  if (!prefetched_.empty() && prefetchGeneration_ != db_.Generation()) prefetched_.clear();
  if (auto it = prefetched_.find(rangeLo_); it != prefetched_.end()) {
    // The records move out of the store, so a prefetched range serves one SetRange; a later one
    // needs another prefetch or reads the table.
    records_ = std::move(it->second);
    prefetched_.erase(it);
    pos_ = 0;
    loaded_ = true;
    return;
  }
  Load();
}

void Table::CancelRange() {
  CheckActive();
  if (state_ != TableState::dsBrowse) Cancel();
  if (ranged_) {
    ranged_ = false;
    loaded_ = false;
  }
}

void Table::First() {
  EnsureLoaded();
  if (state_ != TableState::dsBrowse) Cancel();
  pos_ = 0;
}

void Table::Next() {
  EnsureLoaded();
  if (state_ != TableState::dsBrowse) Cancel();
  // Stops one past the last record, which is where Eof turns true.
  if (pos_ < records_.size()) ++pos_;
}

bool Table::Eof() {
  EnsureLoaded();
  return pos_ >= records_.size();
}

std::size_t Table::RecordCount() {
  EnsureLoaded();
  return records_.size();
}

bool Table::FindKey(const std::vector<Value>& key) {
  EnsureLoaded();
  if (state_ != TableState::dsBrowse) Cancel();
  if (key.size() != keyIndex_.size())
    throw EDbError("FindKey on table " + name_ + " needs " + std::to_string(keyIndex_.size()) + " key values");
  std::string k = PrefixOf(key);
  // The search covers the records in memory, so a key outside the set range is not found. On a
  // miss the cursor stays where it was.
  std::size_t at = InsertPosition(k);
  if (at < records_.size() && records_[at].key == k) {
    pos_ = at;
    return true;
  }
  return false;
}

// Finds the first place whose key is not less than this one: among keys 2, 4 and 6, a key of 4
// gives 1 and 5 gives 2. std::string compares bytes as unsigned, the way SQLite orders blobs.
// Without key fields a new record goes to the end.
std::size_t Table::InsertPosition(const std::string& key) const {
  if (keyIndex_.empty()) return records_.size();
  auto it = std::lower_bound(records_.begin(), records_.end(), key,
                             [](const Record& r, const std::string& k) { return r.key < k; });
  return static_cast<std::size_t>(it - records_.begin());
}

bool Table::InRange(const std::string& key) const {
  return !ranged_ || (key >= rangeLo_ && key < rangeHi_);
}

// The reference points into buffer_ or records_, so it holds only until the next change, move or
// reload.
const Value& Table::Get(int i) {
  const FieldDesc& f = Field(i);
  (void)f;
  if (state_ == TableState::dsEdit || state_ == TableState::dsInsert)
    return buffer_[static_cast<std::size_t>(i)];
  EnsureLoaded();
  if (pos_ >= records_.size()) throw EDbError("Table " + name_ + ": no current record");
  return records_[pos_].values[static_cast<std::size_t>(i)];
}

std::string Table::Text(int i) { return ValueToText(Field(i).type, Get(i)); }

void Table::Set(int i, const Value& value) {
  const FieldDesc& f = Field(i);
  if (state_ != TableState::dsEdit && state_ != TableState::dsInsert)
    throw EDbError("Table " + name_ + " is not in edit or insert state");
  buffer_[static_cast<std::size_t>(i)] = CoerceValue(f, value);
}

void Table::Set(int i, Value&& value) {
  const FieldDesc& f = Field(i);
  // A text within a text field's size is stored as it stands (what
  // CoerceValue would give), without a copy.
  const bool asIs = value.kind() == Value::Kind::kText && IsTextType(f.type) &&
                    !(HasSize(f.type) && f.size > 0 && value.Str().size() > static_cast<std::size_t>(f.size));
  // In a text field of size 10 a text of 10 bytes moves in as it is, and one of 11 goes through
  // CoerceValue.
  if (!asIs) {
    Set(i, static_cast<const Value&>(value));
    return;
  }
  if (state_ != TableState::dsEdit && state_ != TableState::dsInsert)
    throw EDbError("Table " + name_ + " is not in edit or insert state");
  buffer_[static_cast<std::size_t>(i)] = std::move(value);
}

void Table::SetText(int i, std::string text) { Set(i, Value::Text(std::move(text))); }

void Table::Clear(int i) { Set(i, Value()); }

void Table::Edit() {
  if (state_ == TableState::dsEdit || state_ == TableState::dsInsert) return;
  EnsureLoaded();
  if (pos_ >= records_.size()) throw EDbError("Table " + name_ + ": no current record to edit");
  // A copy, so that Cancel only has to drop it and Post still finds the old values in records_.
  buffer_ = records_[pos_].values;
  state_ = TableState::dsEdit;
}

void Table::Append() {
  CheckActive();
  if (state_ != TableState::dsBrowse) Cancel();
  buffer_.assign(desc_.fields.size(), Value());
  for (std::size_t i = 0; i < desc_.fields.size(); ++i) {
    const FieldDesc& f = desc_.fields[i];
    if (f.defaultValue.empty()) continue;
    // A default that cannot be converted leaves the field null.
    try {
      buffer_[i] = ValueFromText(f, f.defaultValue);
    } catch (const EDbConvertError&) {
    }
  }
  state_ = TableState::dsInsert;
}

void Table::Cancel() {
  if (state_ == TableState::dsEdit || state_ == TableState::dsInsert) state_ = TableState::dsBrowse;
  buffer_.clear();
}

void Table::Post(bool flush) {
  if (state_ != TableState::dsEdit && state_ != TableState::dsInsert) return;
  bool inserting = state_ == TableState::dsInsert;
  if (!inserting) EnsureLoaded();
  Record rec;
  // The values move out of buffer_ and, once bound, have to stay put until the statement has run,
  // since it points at their bytes without a copy.
  rec.values = std::move(buffer_);
  try {
    db_.Write(
        [&] {
          // Numbers a null auto-increment field with the highest value plus one: 42 after 41, 1 in
          // an empty table. This comes before KeyOf because the field may be part of the key.
          for (std::size_t i = 0; i < desc_.fields.size(); ++i) {
            if (desc_.fields[i].type != FieldType::ftAutoInc || !rec.values[i].IsNull()) continue;
            QueryResult m = db_.Query("SELECT coalesce(max(" + QuoteIdentifier(desc_.fields[i].name, "field name") +
                                      "), 0) + 1 FROM " + QuoteIdentifier(desc_.name, "table name"));
            rec.values[i] = m.rows.empty() ? Value::Integer(1) : m.rows[0][0];
          }
          rec.key = KeyOf(rec.values);
          Value keyValue = keyIndex_.empty() ? Value() : Value::Bytes(rec.key);
          Statement& st = Stmt(inserting ? kInsert : kUpdate);
          st.BindAllUntilRun(rec.values);
          // The key follows the fields and the rowid follows the key: with three fields they are
          // parameters 4 and 5.
          st.Bind(static_cast<int>(rec.values.size() + 1), keyValue);
          if (!inserting) st.Bind(static_cast<int>(rec.values.size() + 2), Value::Integer(records_[pos_].rowid));
          try {
            st.Run();
          } catch (const EDbKeyViolation&) {
            throw EDbKeyViolation("Key violation in table " + name_ + ": a record with this key exists");
          }
          // Read at once, as a later insert on this connection would replace it.
          rec.rowid = inserting ? sqlite3_last_insert_rowid(db_.Handle()) : records_[pos_].rowid;
          db_.MarkChanged(desc_.name);
        },
        flush);
  } catch (...) {
    buffer_ = std::move(rec.values);  // the edit stays as it was
    throw;
  }
  state_ = TableState::dsBrowse;
  buffer_.clear();
  ForgetPrefetched(rec.values);
  // An edit may have moved the record to another key, so the ranges of the old values go as well.
  // This needs the old record and so comes before the erase below.
  if (!inserting) ForgetPrefetched(records_[pos_].values);
  if (!loaded_) return;
  // Keep the in-memory range in step with the table.
  if (!inserting) records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(pos_));
  // With the range set on 5, a record edited to 6 is written but leaves records_, and the cursor
  // then stands on the record after it.
  if (InRange(rec.key)) {
    std::size_t at = InsertPosition(rec.key);
    // Without a key the order is that of the rowid, which an edit keeps, so the record goes back
    // to its place.
    if (keyIndex_.empty() && !inserting) at = pos_;
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), std::move(rec));
    pos_ = at;
  } else if (pos_ > records_.size()) {
    pos_ = records_.size();
  }
}

void Table::Delete() {
  EnsureLoaded();
  // The record being inserted is not in the table yet, so deleting it only gives up the insert.
  if (state_ == TableState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  if (pos_ >= records_.size()) throw EDbError("Table " + name_ + ": no current record to delete");
  db_.Write([&] {
    Statement& st = Stmt(kDelete);
    st.Bind(1, Value::Integer(records_[pos_].rowid));
    st.Run();
    db_.MarkChanged(desc_.name);
  });
  ForgetPrefetched(records_[pos_].values);
  // Reached only once Write has returned, so a failed delete leaves the record in memory. The
  // cursor then stands on the record that followed, or at Eof.
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(pos_));
}

}  // namespace rv::db
