/*
 * Searches, sorts and streams the typed record lists, working directly on the records_ vector they
 * inherit. Saving and loading mirror each other field by field, so a change to one needs the same
 * change in the other. File names are matched and ordered without regard to case.
 */
#include "core/base/RecordLists.h"

#include <algorithm>

#include "core/base/NorvError.h"
#include "platform/text/AsciiCase.h"

namespace rv {

int TIntegerList::Add(std::int32_t value, bool unique) {
  if (unique) {
    const int existing = IndexOf(value);
    if (existing >= 0) return existing;
  }
  return AddRecord(value);
}

int TIntegerList::IndexOf(std::int32_t value) const {
  const auto it = std::find(records_.begin(), records_.end(), value);
  return it == records_.end() ? -1 : static_cast<int>(it - records_.begin());
}

void TRVDatabaseSizeList::ClearSizes() {
  for (auto& r : records_) r.DataSize = r.PictureSize = 0;
}

void TRVDatabaseSizeList::SaveToStream(TStream& stream) const {
  // All names are checked before the first write, so one that is too long leaves the stream
  // untouched.
  for (const auto& r : records_)
    if (r.Name.size() >= 0xFFFF) throw ENorvError("TRVDatabaseSizeList: database name too long to stream");
  stream.WriteI32(Count());
  for (const auto& r : records_) {
    stream.WriteU16(static_cast<std::uint16_t>(r.Name.size()));
    stream.WriteBytes(r.Name);
    stream.WriteI64(r.DataSize);
    stream.WriteI64(r.PictureSize);
  }
}

void TRVDatabaseSizeList::LoadFromStream(TStream& stream) {
  Clear();
  // A record with an empty name still takes 2 + 8 + 8 = 18 bytes, the least one can occupy.
  constexpr std::size_t kMinRecord = 2 + 8 + 8;
  records_ = ReadCountedItems(stream, kMinRecord, [](TStream& s) {
    TRVDatabaseSize r;
    r.Name = s.ReadBytes(s.ReadU16());
    r.DataSize = s.ReadI64();
    r.PictureSize = s.ReadI64();
    return r;
  });
}

int TFileTimeRecList::IndexOf(const std::string& fileName) const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (SameText(records_[i].FileName, fileName)) return static_cast<int>(i);
  return -1;
}

void TFileTimeRecList::Sort() {
  // Stable, so names that differ only in case keep their relative order.
  std::stable_sort(records_.begin(), records_.end(), [](const TFileTimeRec& a, const TFileTimeRec& b) {
    return CompareText(a.FileName, b.FileName) < 0;
  });
}

}  // namespace rv
