/*
 * Fills, orders and streams table definitions. Definitions enter a list through AddFieldDef, which
 * applies the size rule in KeptSize, both for direct calls and for a stream being read. Normalize
 * works on what is there at the time, so KeyFields has to be filled before it is called. The
 * object list holds many such lists behind one read/write lock and reuses their stream form for
 * saving, loading and copying. Both loaders build the new contents aside and put them in place
 * only once reading has succeeded.
 */
#include "core/fielddefs/FieldDefs.h"

#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <stdexcept>

namespace rv {

namespace {

// The least bytes a stored item can take, for the bounded reader's checks.
constexpr std::size_t kMinFieldDefBytes = 4 + 1 + 4 + 2;  // four packed strings, type, size, word string
// Caption, key count, the two version words and the definition count: 13 bytes for a list with no
// keys and no fields.
constexpr std::size_t kMinListBytes = 1 + 4 + 2 + 2 + 4;
constexpr std::size_t kMinPackedBytes = 1;

// Types without a size of their own get 0, so two definitions that differ only in a meaningless
// size compare equal and stream alike.
std::int32_t KeptSize(TRVDataType type, std::int32_t size) {
  switch (type) {
    case dtString:
    case dtMemo:
    case dtXML:
      return size;
    case dtGUID:
      return 16;
    default:
      return 0;
  }
}

// The order of Normalize: table names case-sensitively; within a table one
// field name (ignoring case) is one field, numbered fields come first in
// their number's order, the others by name ignoring case.
bool DefLess(const TRVFieldDef& a, const TRVFieldDef& b) {
  // The name test comes before the numbers, so equal names count as equivalent and the stable sort
  // keeps them in the order they were added.
  if (a.TableName != b.TableName) return a.TableName < b.TableName;
  if (SameText(a.FieldName, b.FieldName)) return false;
  int na = FieldOrderNumber(a.FieldName), nb = FieldOrderNumber(b.FieldName);
  if (na >= 0 && nb >= 0) return na < nb;
  // Just one of the two is numbered here, and a goes first exactly when it is that one.
  if (na >= 0 || nb >= 0) return na >= 0;
  return CompareText(a.FieldName, b.FieldName) < 0;
}

}  // namespace

// Dyn_Position is not looked up among the standard fields but slotted in as 2, which shifts the
// later ones up: standard index 1 stays 1, while index 2 becomes 3.
int FieldOrderNumber(const std::string& fieldName) {
  std::string name = Trim(fieldName);
  if (SameText(name, "Dyn_Position")) return 2;
  int std = IndexOfStdField(name);
  if (std < 0) return -1;
  return std <= 1 ? std : std + 1;  // ModelNumber 0, DashCode 1, the rest after Dyn_Position
}

void TRVFieldDefList::Clear() {
  defs_.clear();
  KeyFields.clear();
  Caption.clear();
  VersionTime = 0;
  VersionDate = 0;
}

// Does not look for an existing field of that name; duplicates stay until Normalize runs.
int TRVFieldDefList::AddFieldDef(const std::string& tableName, const std::string& sourceTable,
                                 const std::string& fieldName, const std::string& oldName,
                                 TRVDataType dataType, std::int32_t size,
                                 const std::string& defaultValue) {
  TRVFieldDef d;
  d.TableName = tableName;
  d.SourceTable = sourceTable;
  d.FieldName = fieldName;
  d.OldName = oldName;
  d.DataType = dataType;
  d.Size = KeptSize(dataType, size);
  d.DefaultValue = defaultValue;
  defs_.push_back(std::move(d));
  return static_cast<int>(defs_.size()) - 1;
}

void TRVFieldDefList::AddFieldDefs(const TRVFieldDefList& other) {
  // A copy first: other may be this list.
  std::vector<TRVFieldDef> copy = other.defs_;
  for (const TRVFieldDef& d : copy)
    AddFieldDef(d.TableName, d.SourceTable, d.FieldName, d.OldName, d.DataType, d.Size, d.DefaultValue);
}

const TRVFieldDef& TRVFieldDefList::GetFieldDef(int index) const {
  if (index < 0 || index >= GetCount())
    throw std::out_of_range("TRVFieldDefList.GetFieldDef: index " + std::to_string(index) + " out of range");
  return defs_[static_cast<std::size_t>(index)];
}

// Shares the range check of the const form. The cast is sound because this object is not const. A
// size changed through the reference bypasses KeptSize, and adding or sorting definitions can
// invalidate the reference.
TRVFieldDef& TRVFieldDefList::GetFieldDef(int index) {
  return const_cast<TRVFieldDef&>(static_cast<const TRVFieldDefList*>(this)->GetFieldDef(index));
}

// Looks at the field name alone, so in a list holding several tables the first match wins. Unlike
// FieldOrderNumber it does not trim.
int TRVFieldDefList::IndexOfField(const std::string& fieldName) const {
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    if (SameText(defs_[i].FieldName, fieldName)) return static_cast<int>(i);
  }
  return -1;
}

std::string TRVFieldDefList::GetKeyFieldsText() const {
  std::string r;
  for (std::size_t i = 0; i < KeyFields.size(); ++i) r += (i ? ";" : "") + KeyFields[i];
  return r;
}

std::string TRVFieldDefList::TableName() const { return defs_.empty() ? std::string() : defs_[0].TableName; }

void TRVFieldDefList::Normalize() {
  std::stable_sort(defs_.begin(), defs_.end(), DefLess);
  // Runs from the back so that an erase never shifts an entry still to be compared. Of a run of
  // duplicates the earliest added is the one that remains.
  for (std::size_t i = defs_.size(); i-- > 1;) {
    if (SameText(defs_[i].TableName, defs_[i - 1].TableName) &&
        SameText(defs_[i].FieldName, defs_[i - 1].FieldName))
      defs_.erase(defs_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Puts key i at place i. With fields A, B, C and keys C, B, the first step gives C, A, B and the
  // second C, B, A.
  for (std::size_t i = 0; i < KeyFields.size(); ++i) {
    int at = IndexOfField(KeyFields[i]);
    // The size test matters when there are more keys than fields: after the erase below, place i
    // would lie beyond the end of the vector.
    if (at < 0 || static_cast<std::size_t>(at) == i || i >= defs_.size()) continue;
    TRVFieldDef d = std::move(defs_[static_cast<std::size_t>(at)]);
    defs_.erase(defs_.begin() + at);
    defs_.insert(defs_.begin() + static_cast<std::ptrdiff_t>(i), std::move(d));
  }
}

// The order of the writes is the format, and LoadFromStream has to read in the same order. The
// date word goes before the time word, though the class declares them the other way round.
void TRVFieldDefList::SaveToStream(TStream& stream) const {
  Norv_WritePackedStr(Caption, stream);
  stream.WriteI32(static_cast<std::int32_t>(KeyFields.size()));
  for (const std::string& k : KeyFields) Norv_WritePackedStr(k, stream);
  stream.WriteU16(VersionDate);
  stream.WriteU16(VersionTime);
  stream.WriteI32(static_cast<std::int32_t>(defs_.size()));
  for (const TRVFieldDef& d : defs_) {
    Norv_WritePackedStr(d.TableName, stream);
    Norv_WritePackedStr(d.SourceTable, stream);
    Norv_WritePackedStr(d.FieldName, stream);
    Norv_WritePackedStr(d.OldName, stream);
    stream.WriteU8(d.DataType);
    stream.WriteI32(d.Size);
    Norv_WriteWordStr(d.DefaultValue, stream);
  }
}

void TRVFieldDefList::LoadFromStream(TStream& stream) {
  TRVFieldDefList loaded;
  loaded.Caption = Norv_ReadPackedStr(stream);
  loaded.KeyFields = ReadCountedItems(stream, kMinPackedBytes, Norv_ReadPackedStr);
  loaded.VersionDate = stream.ReadU16();
  loaded.VersionTime = stream.ReadU16();
  std::size_t count = stream.CheckCount(stream.ReadI32(), kMinFieldDefBytes);
  for (std::size_t i = 0; i < count; ++i) {
    // Read into locals one by one, because C++ does not fix the order in which function arguments
    // are evaluated.
    std::string table = Norv_ReadPackedStr(stream);
    std::string source = Norv_ReadPackedStr(stream);
    std::string field = Norv_ReadPackedStr(stream);
    std::string old = Norv_ReadPackedStr(stream);
    TRVDataType type = static_cast<TRVDataType>(stream.ReadU8());
    std::int32_t size = stream.ReadI32();
    std::string def = Norv_ReadWordStr(stream);
    loaded.AddFieldDef(table, source, field, old, type, size, def);
  }
  *this = std::move(loaded);
}

int TRVFieldDefListObjectList::GetCount() const {
  TReadLock guard(lock_);
  return static_cast<int>(lists_.size());
}

// The lock covers the lookup only and is released on return. A later Add may move the pointers but
// not the lists they own, so the reference survives it.
TRVFieldDefList& TRVFieldDefListObjectList::GetList(int index) const {
  TReadLock guard(lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= lists_.size())
    throw std::out_of_range("TRVFieldDefListObjectList.GetList: index " + std::to_string(index) +
                            " out of range");
  return *lists_[static_cast<std::size_t>(index)];
}

// Takes ownership. The pointer must not be null, since the other methods dereference it unchecked.
int TRVFieldDefListObjectList::Add(std::unique_ptr<TRVFieldDefList> list) {
  TWriteLock guard(lock_);
  lists_.push_back(std::move(list));
  return static_cast<int>(lists_.size()) - 1;
}

void TRVFieldDefListObjectList::Clear() {
  TWriteLock guard(lock_);
  lists_.clear();
}

void TRVFieldDefListObjectList::GetTableNames(std::vector<std::string>& names) const {
  TReadLock guard(lock_);
  bool any = false;
  std::string last;
  for (const auto& list : lists_) {
    for (int i = 0; i < list->GetCount(); ++i) {
      const std::string& t = list->GetFieldDef(i).TableName;
      // The flag tells "nothing appended yet" from an empty last name. Only neighbours are
      // compared, so A, B, A yields all three names.
      if (any && SameText(t, last)) continue;
      names.push_back(t);
      last = t;
      any = true;
    }
  }
}

void TRVFieldDefListObjectList::SaveToStream(TStream& stream) const {
  // Held until the last list is written, so the count stays true to what follows it.
  TReadLock guard(lock_);
  stream.WriteI32(static_cast<std::int32_t>(lists_.size()));
  for (const auto& list : lists_) list->SaveToStream(stream);
}

void TRVFieldDefListObjectList::LoadFromStream(TStream& stream) {
  // Parsing happens before the write lock is taken: readers wait only for the exchange, and an
  // exception leaves the old lists in place.
  auto loaded = ReadCountedItems(stream, kMinListBytes, [](TStream& s) {
    auto list = std::make_unique<TRVFieldDefList>();
    list->LoadFromStream(s);
    return list;
  });
  TWriteLock guard(lock_);
  lists_ = std::move(loaded);
}

// The read lock on other is released before the write lock here is taken, so the two are never
// held together and assigning a list to itself does not deadlock.
void TRVFieldDefListObjectList::AssignFrom(const TRVFieldDefListObjectList& other) {
  TMemoryStream stream;
  other.SaveToStream(stream);
  stream.SetPosition(0);
  LoadFromStream(stream);
}

}  // namespace rv
