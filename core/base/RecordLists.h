// Lists of plain records that the system passes around: the base list and
// its typed lists of integers, Booleans, GUID substitutions, check-outs,
// database sizes and file times.  A record leaves the list whole (its strings
// and values are released with it) when it is deleted, the list is cleared
// or the list goes.  These lists have no lock: each belongs to one thread or
// is guarded by its owner.  Indexes are 0-based; one outside the list raises
// EListError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/FileTime.h"
#include "core/base/Guid.h"
#include "core/base/ListError.h"
#include "platform/stream/Stream.h"

namespace rv {

template <typename TRecord>
class TvknRecordList {
public:
  virtual ~TvknRecordList() = default;

  int Count() const { return static_cast<int>(records_.size()); }
  void Clear() { records_.clear(); }
  void Delete(int index) {
    CheckListIndex(index, records_.size());
    records_.erase(records_.begin() + index);
  }
  // A copy of the record at index.
  TRecord GetItem(int index) const { return At(index); }

protected:
  int AddRecord(TRecord record) {
    records_.push_back(std::move(record));
    return Count() - 1;
  }
  TRecord& At(int index) {
    CheckListIndex(index, records_.size());
    return records_[static_cast<std::size_t>(index)];
  }
  const TRecord& At(int index) const {
    CheckListIndex(index, records_.size());
    return records_[static_cast<std::size_t>(index)];
  }

  std::vector<TRecord> records_;
};

class TIntegerList : public TvknRecordList<std::int32_t> {
public:
  // With unique set and an equal value present: that value's index, nothing
  // added.
  int Add(std::int32_t value, bool unique = false);
  virtual std::int32_t GetItem(int index) const { return At(index); }
  virtual void SetItem(int index, std::int32_t value) { At(index) = value; }
  int IndexOf(std::int32_t value) const;
};

// Held as one byte each (a std::vector<bool> hands out no references).
class TBooleanList : public TvknRecordList<std::uint8_t> {
public:
  int Add(bool value) { return AddRecord(value ? 1 : 0); }
  bool GetItem(int index) const { return At(index) != 0; }
};

struct TGUIDSubstitution {
  TGUID OldID;
  TGUID NewID;
};

class TGUIDSubstitutionList : public TvknRecordList<TGUIDSubstitution> {
public:
  int Add(const TGUID& oldID, const TGUID& newID) { return AddRecord({oldID, newID}); }
};

struct TRVCheckout {
  TGUID CheckoutID;
  std::int64_t LastVersion = 0;
};

class TRVCheckoutList : public TvknRecordList<TRVCheckout> {
public:
  int Add(const TGUID& checkoutID, std::int64_t lastVersion) { return AddRecord({checkoutID, lastVersion}); }
};

struct TRVDatabaseSize {
  std::string Name;
  std::int64_t DataSize = 0;     // bytes of the database's data folder
  std::int64_t PictureSize = 0;  // bytes of its picture folder
};

// Stream form: int32 count, then per record uint16 name length, the name's
// bytes, int64 DataSize, int64 PictureSize.
class TRVDatabaseSizeList : public TvknRecordList<TRVDatabaseSize> {
public:
  int Add(const std::string& name, std::int64_t dataSize, std::int64_t pictureSize) {
    return AddRecord({name, dataSize, pictureSize});
  }
  const std::string& GetName(int index) const { return At(index).Name; }
  void SetDataSize(int index, std::int64_t size) { At(index).DataSize = size; }
  void SetPictureSize(int index, std::int64_t size) { At(index).PictureSize = size; }
  void ClearSizes();

  // Raises ENorvError for a name of 65,535 bytes or more (the length field
  // has 16 bits, and 0xFFFF would read as the long form of a word string).
  void SaveToStream(TStream& stream) const;
  // Clears the list first; counts and lengths are checked against the bytes
  // left (EStreamError).
  void LoadFromStream(TStream& stream);
};

struct TFileTimeRec {
  std::string FileName;
  TFileTime FileTime;
};

class TFileTimeRecList : public TvknRecordList<TFileTimeRec> {
public:
  int Add(const std::string& fileName, const TFileTime& fileTime) { return AddRecord({fileName, fileTime}); }
  // Ignoring case; -1 when absent.
  int IndexOf(const std::string& fileName) const;
  // By file name, ignoring case (ordinal on upper case).
  void Sort();
};

}  // namespace rv
