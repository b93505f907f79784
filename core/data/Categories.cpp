/*
 * Keeps categories in a list guarded by a read/write lock, and records renames and deletions in a
 * second list. Deactivating replaces the shared entry instead of editing it, so a reader can go on
 * using one it fetched earlier. IndexOfIDLocked takes no lock itself and expects its caller to
 * hold one.
 */
#include "core/data/Categories.h"

#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {
// ID, the shortest packed string and the active byte.
constexpr std::size_t kMinCategoryBytes = 16 + 1 + 1;
}  // namespace

int TRVCategoryList::IndexOfIDLocked(const TGUID& id) const {
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->ID == id) return static_cast<int>(i);
  return -1;
}

int TRVCategoryList::Add(const TGUID& id, const std::string& name, bool active) {
  // Held from the duplicate check to the append, so two threads cannot both add the same ID.
  TWriteLock lock(Sync());
  std::string trimmed = Trim(name);
  if (id.IsNull() || trimmed.empty()) return -2;
  if (IndexOfIDLocked(id) >= 0) return -1;
  Items().push_back(std::make_shared<TRVCategory>(TRVCategory{active, std::move(trimmed), id}));
  return static_cast<int>(Items().size()) - 1;
}

int TRVCategoryList::Deactivate(const TGUID& id) {
  TWriteLock lock(Sync());
  const int index = IndexOfIDLocked(id);
  if (index < 0) return -1;
  // A fresh entry, so that one a reader already holds does not change under it.
  auto& item = Items()[static_cast<std::size_t>(index)];
  auto changed = std::make_shared<TRVCategory>(*item);
  changed->Active = false;
  item = std::move(changed);
  timeStamp_ = Norv_NextChangeStampUTC();
  return 0;
}

int TRVCategoryList::IndexOfID(const TGUID& id) const {
  TReadLock lock(Sync());
  return IndexOfIDLocked(id);
}

int TRVCategoryList::IndexOfName(const std::string& name, bool activeOnly) const {
  TReadLock lock(Sync());
  const std::string trimmed = Trim(name);
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!SameText(items[i]->Name, trimmed)) continue;
    // With an inactive "Bolts" at 0 and an active "bolts" at 3, the search ends here with -1 and
    // does not reach 3.
    if (activeOnly && !items[i]->Active) return -1;
    return static_cast<int>(i);
  }
  return -1;
}

void TRVCategoryList::Assign(const TRVCategoryList& other) {
  if (&other == this) return;
  // Copies first, so that the two locks are never held together.
  const TDateTime stamp = other.TimeStamp();
  // Taken after the stamp: if other changes in between, the copy carries the older stamp and still
  // counts as out of date.
  const auto source = other.Snapshot();
  TWriteLock lock(Sync());
  Items().clear();
  timeStamp_ = stamp;
  // Add takes the write lock again, so the lock must let the thread that holds it enter a second
  // time.
  for (const auto& category : source) Add(category->ID, category->Name, category->Active);
}

void TRVCategoryList::LoadFromStream(TStream& stream) {
  // The minimum size bounds the count: with 40 bytes left, 3 categories would need at least 54.
  // The fields must be read in the order SaveToStream writes them.
  LoadStampedItems(stream, kMinCategoryBytes, [](TStream& in, TRVCategory& category) {
    category.ID = ReadGUID(in);
    category.Name = Norv_ReadPackedStr(in);
    category.Active = in.ReadBool();
  });
}

void TRVCategoryList::SaveToStream(TStream& stream) const {
  SaveStampedItems(stream, [](TStream& out, const TRVCategory& category) {
    WriteGUID(out, category.ID);
    Norv_WritePackedStr(category.Name, out);
    out.WriteU8(category.Active ? 1 : 0);
  });
}

int TCategoryChangeList::AddChange(TCategoryChangeType changeType, const std::string& oldName,
                                   const std::string& newName) {
  return AddRecord({changeType, oldName, newName});
}

int TCategoryChangeList::IndexOfOldName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(At(i).OldName, name)) return i;
  return -1;
}

}  // namespace rv
