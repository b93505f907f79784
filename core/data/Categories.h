// Product categories as the engine keeps them for every client and the client
// caches them: the guarded category list with its time stamp (so a client asks
// for it only when it changed), and the record of renamed and deleted category
// names that a category update produces, so that product rows naming the old
// names can be followed up.
//
// Stream form of the list (little-endian): int32 count, 8-byte time stamp,
// then per category its 16 GUID bytes, its name as a packed string and its
// active flag as one byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/Guid.h"
#include "core/base/RecordLists.h"
#include "core/data/TimeStampedList.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {

struct TRVCategory {
  // An inactive category stays in the list so that products filed under it
  // keep their name.
  bool Active = false;
  std::string Name;
  TGUID ID;
};

class TRVCategoryList : public TRVTimeStampedList<TRVCategory> {
public:
  // Appends a category with the trimmed name: -2 for the all-zero ID or a
  // blank name, -1 when the ID is present (nothing changes), else its index.
  // The time stamp stays.
  int Add(const TGUID& id, const std::string& name, bool active);
  // Marks the category inactive and stamps the list with the current UTC
  // time: 0, or -1 (time stamp kept) when no category has the ID.
  int Deactivate(const TGUID& id);
  int IndexOfID(const TGUID& id) const;
  // The first category whose name equals the trimmed name ignoring ASCII
  // case decides: its index, or -1 when activeOnly is set and it is
  // inactive.  -1 when none is equal.
  int IndexOfName(const std::string& name, bool activeOnly) const;
  // The category at index; it stays valid after the list changes.  Raises
  // EListError outside the list.
  std::shared_ptr<TRVCategory> GetItem(int index) const { return Get(index); }

  // Becomes a copy of other (its time stamp, and copies of the categories
  // that Add accepts).  Other is read under its own read lock.
  void Assign(const TRVCategoryList& other);
  // Empties the list, then reads the stream form (categories appended as
  // read, without the checks of Add).  The count is checked against the
  // bytes left; a damaged stream raises EStreamError and leaves the list as
  // it was.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

private:
  int IndexOfIDLocked(const TGUID& id) const;
};

enum TCategoryChangeType : std::uint8_t { ccRename = 0, ccDelete = 1 };

struct TCategoryChange {
  TCategoryChangeType ChangeType = ccRename;
  std::string OldName;
  std::string NewName;  // empty for a deletion
};

class TCategoryChangeList : public TvknRecordList<TCategoryChange> {
public:
  int AddChange(TCategoryChangeType changeType, const std::string& oldName, const std::string& newName);
  // The first change whose old name equals name ignoring ASCII case, -1.
  int IndexOfOldName(const std::string& name) const;
};

}  // namespace rv
