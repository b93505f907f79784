/*
 * Keeps a list of products found by model number and dash code, with their stream form, the
 * merging of saved changes and a separate look-up tree. Look-ups go through a key index that is
 * rebuilt when the list's change counter has moved on; inserts and moves to the top carry it along
 * instead. An update or deletion puts a changed copy in the entry's place, so an entry handed out
 * earlier keeps its old fields. Methods ending in Locked expect the caller to hold the list lock;
 * the keys mutex, taken inside it, guards the index that concurrent readers share.
 */
#include "core/data/Products.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "core/codec/QuickCompress.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// The shortest entry form: eight empty packed strings (one byte each), the
// two int32s, the two doubles and the three flag bytes.
constexpr std::size_t kMinEntryBytes = 8 * 1 + 2 * 4 + 2 * 8 + 3;

// The index key of a pair: both texts in ASCII upper case, a zero byte
// between them.  Two pairs that meet on one key only share a slot, and a
// shared slot is looked up in list order.
std::string PairKey(std::string_view modelNumber, std::string_view dashCode) {
  std::string key = UpperCase(modelNumber);
  // Without the separator the pairs "AB" + "C" and "A" + "BC" would both give "ABC" and share a
  // slot.
  key += '\0';
  key += UpperCase(dashCode);
  return key;
}

}  // namespace

// Packs two statuses of 0 to 3 into one value: the quote status in the low byte, the product
// status in the next. Each half falls back to 0 on its own and the upper 16 bits are dropped:
// 0x0205 has low 5 and high 2 and becomes 0x0200, while -1 becomes 0.
std::uint16_t NormalizeProductStatus(std::int32_t value) {
  std::uint32_t low = static_cast<std::uint32_t>(value) & 0xFF;
  std::uint32_t high = (static_cast<std::uint32_t>(value) >> 8) & 0xFF;
  if (low > 3) low = 0;
  if (high > 3) high = 0;
  return static_cast<std::uint16_t>(high << 8 | low);
}

// ---- TRVProduct --------------------------------------------------------------

TRVProduct::TRVProduct(const std::string& modelNumber, const std::string& dashCode, const std::string& productName)
    : ModelNumber(Trim(modelNumber)), DashCode(Trim(dashCode)), ProductName(Trim(productName)), LastRevised(Norv_NextChangeStampUTC()) {}

// The order and width of the fields are the stream format; LoadFromStream must read them in this
// same order, so a change here needs the same change there. Checked is not written.
void TRVProduct::SaveToStream(TStream& stream) const {
  Norv_WritePackedStr(ModelNumber, stream);
  Norv_WritePackedStr(DashCode, stream);
  Norv_WritePackedStr(ProductName, stream);
  Norv_WritePackedStr(Category, stream);
  stream.WriteI32(Status);
  Norv_WritePackedStr(LastAuthor, stream);
  stream.WriteDouble(LastRevised);
  stream.WriteDouble(LastQuoted);
  Norv_WritePackedStr(BatchNumber, stream);
  stream.WriteU8(Active ? 1 : 0);
  stream.WriteU8(NeedMasterReview ? 1 : 0);
  stream.WriteU8(NeedRatesReview ? 1 : 0);
  stream.WriteI32(static_cast<std::int32_t>(HighlightColor));
  Norv_WritePackedStr(BrandName, stream);
}

// Reads into a local product and assigns it at the end, so a read that raises halfway leaves this
// product as it was. The status goes through NormalizeProductStatus because a stream may hold
// values outside 0 to 3.
void TRVProduct::LoadFromStream(TStream& stream) {
  TRVProduct loaded;
  loaded.ModelNumber = Norv_ReadPackedStr(stream);
  loaded.DashCode = Norv_ReadPackedStr(stream);
  loaded.ProductName = Norv_ReadPackedStr(stream);
  loaded.Category = Norv_ReadPackedStr(stream);
  loaded.Status = NormalizeProductStatus(stream.ReadI32());
  loaded.LastAuthor = Norv_ReadPackedStr(stream);
  loaded.LastRevised = stream.ReadDouble();
  loaded.LastQuoted = stream.ReadDouble();
  loaded.BatchNumber = Norv_ReadPackedStr(stream);
  loaded.Active = stream.ReadBool();
  loaded.NeedMasterReview = stream.ReadBool();
  loaded.NeedRatesReview = stream.ReadBool();
  loaded.HighlightColor = static_cast<TColor>(stream.ReadI32());
  loaded.BrandName = Norv_ReadPackedStr(stream);
  *this = std::move(loaded);
}

// ---- TRVModelDashList --------------------------------------------------------

int TRVModelDashList::Add(const std::string& modelNumber, const std::string& dashCode) {
  // Pairs are appended as given, neither trimmed nor checked for duplicates.
  items_.push_back({modelNumber, dashCode});
  return Count() - 1;
}

const TRVModelDash& TRVModelDashList::GetItem(int index) const {
  CheckListIndex(index, items_.size());
  return items_[static_cast<std::size_t>(index)];
}

// Walks from the front and answers the first match, or -1. The arguments are not trimmed, unlike
// in the look-ups of TRVProductList.
int TRVModelDashList::IndexOf(const std::string& modelNumber, const std::string& dashCode) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].ModelNumber, modelNumber) && SameText(items_[i].DashCode, dashCode))
      return static_cast<int>(i);
  return -1;
}

void TRVModelDashList::Sort() {
  // The dash codes decide only between equal model numbers; the stable sort leaves pairs that
  // compare equal in the order they were added.
  std::stable_sort(items_.begin(), items_.end(), [](const TRVModelDash& a, const TRVModelDash& b) {
    const int byModel = CompareText(a.ModelNumber, b.ModelNumber);
    return byModel != 0 ? byModel < 0 : CompareText(a.DashCode, b.DashCode) < 0;
  });
}

void TRVModelDashList::SaveToStream(TStream& stream) const {
  stream.WriteI32(Count());
  for (const auto& pair : items_) {
    Norv_WriteWordStr(pair.ModelNumber, stream);
    Norv_WriteWordStr(pair.DashCode, stream);
  }
}

// The items are replaced once the whole read has succeeded; an error on the way passes out and
// keeps the old ones.
void TRVModelDashList::LoadFromStream(TStream& stream) {
  // Two word-string lengths of two bytes each at the least.
  items_ = ReadCountedItems(stream, 4, [](TStream& s) {
    TRVModelDash pair;
    pair.ModelNumber = Norv_ReadWordStr(s);
    pair.DashCode = Norv_ReadWordStr(s);
    return pair;
  });
}

// ---- TRVProductList ----------------------------------------------------------

TRVProductSortOptions TRVProductList::SortOptions() const {
  TReadLock lock(Sync());
  return sortOptions_;
}

void TRVProductList::SetSortOptions(TRVProductSortOptions options) {
  TWriteLock lock(Sync());
  sortOptions_ = options;
}

// Brings the key index in step with the list, at no cost when the counter has not moved. It
// changes the index although it is const and may run under a shared read lock, so the caller must
// hold keysMutex_ as well.
void TRVProductList::KeysInStepLocked() const {
  if (keysAt_ == Changes()) return;
  keys_.clear();
  keys_.reserve(Items().size());
  for (const auto& item : Items()) {
    TKeySlot& slot = keys_[PairKey(item->ModelNumber, item->DashCode)];
    // The walk is in list order, so the slot keeps the first entry of its key while Count tells
    // how many share it: "a1"/"x" and "A1"/"X" give one slot with Count 2.
    if (slot.Count++ == 0) slot.Entry = item.get();
  }
  keysAt_ = Changes();
}

// Answers the position of the first entry with this pair, or -1. The index rules out absent pairs
// and names the entry of an unshared key; its position is then found by comparing pointers, which
// spares the text comparisons of the walk at the end.
int TRVProductList::IndexOfLocked(const std::string& modelNumber, const std::string& dashCode) const {
  const std::string model = Trim(modelNumber);
  const std::string dash = Trim(dashCode);
  const auto& items = Items();
  const auto matches = [&](const TRVProduct& entry) {
    return SameText(entry.ModelNumber, model) && SameText(entry.DashCode, dash);
  };
  {
    std::lock_guard guard(keysMutex_);
    KeysInStepLocked();
    const auto slot = keys_.find(PairKey(model, dash));
    // An absent key is answered at once, without walking the list.
    if (slot == keys_.end()) return -1;
    if (slot->second.Count == 1) {
      const TRVProduct* entry = slot->second.Entry;
      const auto at = std::find_if(items.begin(), items.end(), [entry](const auto& item) { return item.get() == entry; });
      if (at != items.end() && matches(**at)) return static_cast<int>(at - items.begin());
      // Only an entry whose pair was changed in place gets here; the walk
      // below answers as the list stands.
    }
  }
  // Reached for a key that several entries share, where list order decides which one is meant.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (matches(*items[i])) return static_cast<int>(i);
  return -1;
}

// Like IndexOfLocked but without the search for the position, so an unshared key costs one hash
// look-up. The list owns the entry: the pointer may be used only while the list lock is held and
// the entry stays in the list.
const TRVProduct* TRVProductList::EntryLocked(const std::string& modelNumber, const std::string& dashCode) const {
  const std::string model = Trim(modelNumber);
  const std::string dash = Trim(dashCode);
  {
    std::lock_guard guard(keysMutex_);
    KeysInStepLocked();
    const auto slot = keys_.find(PairKey(model, dash));
    if (slot == keys_.end()) return nullptr;
    // An index in step holds only entries of the list.
    const TRVProduct* entry = slot->second.Entry;
    if (slot->second.Count == 1 && SameText(entry->ModelNumber, model) && SameText(entry->DashCode, dash))
      return entry;
  }
  // IndexOfLocked takes keysMutex_ itself, which is why the guard above sits in a block of its own
  // that has ended by now.
  const int index = IndexOfLocked(modelNumber, dashCode);
  return index < 0 ? nullptr : Items()[static_cast<std::size_t>(index)].get();
}

int TRVProductList::IndexOf(const std::string& modelNumber, const std::string& dashCode) const {
  TReadLock lock(Sync());
  return IndexOfLocked(modelNumber, dashCode);
}

// The shared pointer keeps the entry alive after the lock is gone, even when an update has since
// put a copy in its place in the list.
std::shared_ptr<TRVProduct> TRVProductList::Find(const std::string& modelNumber, const std::string& dashCode) const {
  TReadLock lock(Sync());
  const int index = IndexOfLocked(modelNumber, dashCode);
  return index < 0 ? nullptr : Items()[static_cast<std::size_t>(index)];
}

int TRVProductList::InsertNewLocked(std::shared_ptr<TRVProduct> product) {
  // With psLastChange the list runs newest first, so a new entry goes to the top; otherwise it
  // goes to the end.
  return InsertLocked(sortOptions_.Has(psLastChange) ? 0 : static_cast<std::size_t>(Count()), std::move(product));
}

int TRVProductList::InsertLocked(std::size_t position, std::shared_ptr<TRVProduct> product) {
  std::lock_guard guard(keysMutex_);
  // Whether the index matches must be asked before the list is altered. An index already out of
  // step is left alone, as the next look-up rebuilds it.
  const bool inStep = keysAt_ == Changes();
  const TRVProduct* entry = product.get();
  auto& items = Items();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), std::move(product));
  if (inStep) {
    TKeySlot& slot = keys_[PairKey(entry->ModelNumber, entry->DashCode)];
    // An entry inserted above another of the same key does not take over the slot. That does no
    // harm: with Count above 1 the look-ups walk the list instead of trusting Entry.
    if (slot.Count++ == 0) slot.Entry = entry;
    keysAt_ = Changes();
  }
  return static_cast<int>(position);
}

// Puts entry at the front in place of the one at index. It must carry the same pair as the entry
// it replaces, since the index slot is found by the new entry's key and its Count stays as it is.
void TRVProductList::MoveToTopLocked(int index, std::shared_ptr<TRVProduct> entry) {
  std::lock_guard guard(keysMutex_);
  const bool inStep = keysAt_ == Changes();
  auto& items = Items();
  const auto at = items.begin() + index;
  // Taken before the rotation moves the entry. The assignment to the front may free the old
  // product, so below this pointer is compared but not dereferenced.
  const TRVProduct* replaced = at->get();
  // Only the entries above it move down.
  std::rotate(items.begin(), at, at + 1);
  items.front() = std::move(entry);
  if (inStep) {
    const auto slot = keys_.find(PairKey(items.front()->ModelNumber, items.front()->DashCode));
    if (slot != keys_.end() && slot->second.Entry == replaced) slot->second.Entry = items.front().get();
    keysAt_ = Changes();
  }
}

// Answers the position of the new entry, -2 for a model number that is empty after trimming, or -1
// when the pair is already there.
int TRVProductList::Add(const std::string& modelNumber, const std::string& dashCode, const std::string& productName) {
  TWriteLock lock(Sync());
  if (Trim(modelNumber).empty()) return -2;
  if (EntryLocked(modelNumber, dashCode)) return -1;
  return InsertNewLocked(std::make_shared<TRVProduct>(modelNumber, dashCode, productName));
}

int TRVProductList::AddProduct(const std::string& modelNumber, const std::string& dashCode,
                               const std::string& productName, const std::string& category,
                               const std::string& lastAuthor, const std::string& batchNumber, std::uint16_t status,
                               TDateTime lastRevised, TDateTime lastQuoted, bool needMasterReview,
                               bool needRatesReview, TColor highlightColor, const std::string& brandName) {
  // Add takes the write lock again inside this one, so the lock has to nest on one thread. Holding
  // it across both steps keeps the index valid and hides the entry from readers until its fields
  // are filled.
  TWriteLock lock(Sync());
  const int index = Add(modelNumber, dashCode, productName);
  if (index < 0) return index;
  TakeNewFields(*Get(index), {modelNumber, dashCode, productName, category, lastAuthor, batchNumber, status,
                              lastRevised, lastQuoted, needMasterReview, needRatesReview, highlightColor, brandName});
  return index;
}

// A new entry takes every field beyond its pair and name as given.
void TRVProductList::TakeNewFields(TRVProduct& entry, const TUpdate& u) {
  entry.Category = u.Category;
  entry.LastAuthor = u.LastAuthor;
  entry.BatchNumber = u.BatchNumber;
  entry.SetStatus(u.Status);
  // Replaces the change stamp that the constructor has just drawn.
  entry.LastRevised = u.LastRevised;
  entry.LastQuoted = u.LastQuoted;
  entry.NeedMasterReview = u.NeedMasterReview;
  entry.NeedRatesReview = u.NeedRatesReview;
  entry.HighlightColor = u.HighlightColor;
  entry.BrandName = u.BrandName;
}

// Appends at the end whatever the sort options say and does not look for the pair, so this is a
// way for several entries to come to share one key.
int TRVProductList::AddCopy(const TRVProduct& product) {
  TWriteLock lock(Sync());
  return InsertLocked(static_cast<std::size_t>(Count()), std::make_shared<TRVProduct>(product));
}

// True when the pair was not in the list or a field differed. An existing entry goes to the top
// even when nothing differed and whatever the sort options are.
bool TRVProductList::AddOrUpdate(const std::string& modelNumber, const std::string& dashCode,
                                 const std::string& productName, const std::string& category,
                                 const std::string& lastAuthor, const std::string& batchNumber, std::uint16_t status,
                                 TDateTime lastRevised, TDateTime lastQuoted, bool needMasterReview,
                                 bool needRatesReview, TColor highlightColor, const std::string& brandName) {
  TWriteLock lock(Sync());
  const int index = IndexOfLocked(modelNumber, dashCode);
  if (index < 0) {
    AddProduct(modelNumber, dashCode, productName, category, lastAuthor, batchNumber, status, lastRevised,
               lastQuoted, needMasterReview, needRatesReview, highlightColor, brandName);
    return true;
  }
  // The changes go into a copy, because others may hold the listed entry from Find and read it
  // without the lock.
  auto entry = std::make_shared<TRVProduct>(*Get(index));
  const bool changed = TakeUpdate(*entry, {modelNumber, dashCode, productName, category, lastAuthor, batchNumber,
                                           status, lastRevised, lastQuoted, needMasterReview, needRatesReview,
                                           highlightColor, brandName});
  MoveToTopLocked(index, std::move(entry));
  return changed;
}

// An existing entry's copy takes a saved product's fields: it becomes
// active and takes every differing field; true when one of them differed.
bool TRVProductList::TakeUpdate(TRVProduct& entry, const TUpdate& u) {
  // Reviving a deleted entry does not by itself count as a change in the answer.
  entry.Active = true;
  bool changed = false;
  auto takeText = [&changed](std::string& field, const std::string& value) {
    // Texts that differ only in case count as equal and the old spelling stays: "Lamp" is kept
    // when "LAMP" arrives. BrandName below goes through take and is compared exactly.
    if (!SameText(field, value)) field = value, changed = true;
  };
  takeText(entry.ProductName, u.ProductName);
  takeText(entry.Category, u.Category);
  takeText(entry.LastAuthor, u.LastAuthor);
  takeText(entry.BatchNumber, u.BatchNumber);
  // A status of 0x0201 splits into quote status 1 and product status 2, which are compared and set
  // separately.
  const std::uint8_t quoteStatus = u.Status & 0xFF, productStatus = u.Status >> 8;
  if (entry.GetQuoteStatus() != quoteStatus) entry.SetQuoteStatus(quoteStatus), changed = true;
  if (entry.GetProductStatus() != productStatus) entry.SetProductStatus(productStatus), changed = true;
  auto take = [&changed](auto& field, const auto& value) {
    if (field != value) field = value, changed = true;
  };
  take(entry.LastRevised, u.LastRevised);
  take(entry.LastQuoted, u.LastQuoted);
  take(entry.NeedMasterReview, u.NeedMasterReview);
  take(entry.NeedRatesReview, u.NeedRatesReview);
  take(entry.HighlightColor, u.HighlightColor);
  take(entry.BrandName, u.BrandName);
  return changed;
}

// Leaves the list as AddOrUpdate called for each update in turn would, but rebuilds the order once
// instead of shifting entries for every update. True when one of those calls would have answered
// true.
bool TRVProductList::AddOrUpdateAll(const std::vector<TUpdate>& updates) {
  TWriteLock lock(Sync());
  // The list is read, not changed, until the end, so that its key index
  // answers every look-up; what the updates have made so far is kept
  // beside it: per key the newest entry (and whether it replaced one of the
  // list), the entries that went to the top (in turn) and those a new
  // product appended.
  struct TMade {
    std::shared_ptr<TRVProduct> Entry;
    bool ReplacedOne = false;
  };
  std::unordered_map<std::string, TMade> newest;
  std::unordered_set<const TRVProduct*> replaced;
  std::vector<std::shared_ptr<TRVProduct>> toTop, appended;
  bool changed = false;
  for (const TUpdate& u : updates) {
    const std::string key = PairKey(Trim(u.ModelNumber), Trim(u.DashCode));
    const TRVProduct* current = nullptr;
    bool replacesOne = false;
    // Entries made earlier in this batch come first: a second update of a pair must build on the
    // result of the first, not on the older entry still in the list.
    if (const auto made = newest.find(key); made != newest.end()) {
      current = made->second.Entry.get();
      replacesOne = made->second.ReplacedOne;
    } else if ((current = EntryLocked(u.ModelNumber, u.DashCode))) {
      replaced.insert(current);
      replacesOne = true;
    }
    if (!current) {
      changed = true;  // as AddOrUpdate answers, also for a pair Add refuses
      if (Trim(u.ModelNumber).empty()) continue;
      auto entry = std::make_shared<TRVProduct>(u.ModelNumber, u.DashCode, u.ProductName);
      TakeNewFields(*entry, u);
      newest[key] = {entry, false};
      (sortOptions_.Has(psLastChange) ? toTop : appended).push_back(std::move(entry));
      continue;
    }
    auto entry = std::make_shared<TRVProduct>(*current);
    // TakeUpdate has to stand first; after "changed ||" it would be skipped as soon as one earlier
    // update had changed something.
    changed = TakeUpdate(*entry, u) || changed;
    // ReplacedOne is carried along from update to update, so a pair that is new in this batch
    // still counts as one more entry when later updates touch it again.
    newest[key] = {entry, replacesOne};
    toTop.push_back(std::move(entry));
  }
  if (updates.empty()) return changed;
  // The order AddOrUpdate would have left: the last to go to the top first,
  // then the entries no update touched in their order, then the appended
  // entries no later update replaced.  An entry a later update replaced by
  // a newer copy is gone.
  const auto isNewest = [&](const std::shared_ptr<TRVProduct>& e) {
    return newest.at(PairKey(Trim(e->ModelNumber), Trim(e->DashCode))).Entry == e;
  };
  std::lock_guard guard(keysMutex_);
  const bool inStep = keysAt_ == Changes();
  auto& list = Items();
  std::vector<std::shared_ptr<TRVProduct>> order;
  order.reserve(list.size() + toTop.size() + appended.size());
  // Updates of X, Y and X again leave X1, Y1, X2 in toTop; read backwards that gives X2, Y1, and
  // X1 is passed over because X2 is the newest.
  for (auto it = toTop.rbegin(); it != toTop.rend(); ++it)
    if (isNewest(*it)) order.push_back(*it);
  // The untouched entries move over; the replaced ones stay behind in the
  // old vector (alive until the end, for the index below).
  for (auto& item : list)
    if (replaced.empty() || !replaced.count(item.get())) order.push_back(std::move(item));
  for (const auto& entry : appended)
    if (isNewest(entry)) order.push_back(entry);
  list.swap(order);
  if (!inStep) return changed;
  // The index follows the change, key by key: each key the updates touched
  // holds its newest entry in place of the one it replaced, or one entry
  // more.
  for (const auto& [key, made] : newest) {
    TKeySlot& slot = keys_[key];
    // A pair new to the list adds one entry to its key; a replacement leaves the count unchanged.
    if (!made.ReplacedOne) ++slot.Count;
    // Where several entries share the key, Entry changes only if it is empty or was itself
    // replaced; otherwise it still points to an entry of the list.
    if (slot.Count == 1 || !slot.Entry || replaced.count(slot.Entry)) slot.Entry = made.Entry.get();
  }
  keysAt_ = Changes();
  return changed;
}

// Active and Checked of p are not passed on: an existing entry becomes active here even when p is
// not.
bool TRVProductList::UpdateFrom(const TRVProduct& p) {
  return AddOrUpdate(p.ModelNumber, p.DashCode, p.ProductName, p.Category, p.LastAuthor, p.BatchNumber, p.GetStatus(),
                     p.LastRevised, p.LastQuoted, p.NeedMasterReview, p.NeedRatesReview, p.HighlightColor,
                     p.BrandName);
}

// The entry stays in the list as inactive, with a new stamp and at the top, so that
// AssignChangedSince hands the deletion on like another change. Answers 0, or -1 when the pair is
// absent.
int TRVProductList::MarkDeleted(const std::string& modelNumber, const std::string& dashCode) {
  TWriteLock lock(Sync());
  const int index = IndexOfLocked(modelNumber, dashCode);
  if (index < 0) return -1;
  auto entry = std::make_shared<TRVProduct>(*Get(index));
  entry->Active = false;
  entry->LastRevised = Norv_NextChangeStampUTC();
  timeStamp_ = entry->LastRevised;
  MoveToTopLocked(index, std::move(entry));
  return 0;
}

void TRVProductList::AssignChangedSince(const TRVProductList& source, TDateTime since) {
  // Without this the list would clear itself before reading.
  if (&source == this) return;
  TWriteLock lock(Sync());
  Items().clear();
  // The source's read lock is held for the walk so that its newest-first
  // order cannot change under it.
  TReadLock sourceLock(source.Sync());
  timeStamp_ = source.timeStamp_;
  sortOptions_ = source.sortOptions_;
  const bool newestFirst = source.sortOptions_.Has(psLastChange);
  const auto& entries = source.Items();
  const std::size_t count = entries.size();
  const std::size_t tenth = count / 10;
  for (std::size_t i = 0; i < count; ++i) {
    if (OnProgress && count >= 10 && i % tenth == 0) OnProgress(static_cast<int>(i / tenth) * 10);
    const TRVProduct& entry = *entries[i];
    // The bound is exclusive: an entry stamped exactly at since is not taken, unless its other
    // stamp is later.
    if (entry.LastRevised > since || entry.ChangeTime > since) {
      // A copy, so the two lists do not share entries.
      Items().push_back(std::make_shared<TRVProduct>(entry));
    } else if (newestFirst) {
      // In a newest-first list the entries below the first unchanged one are taken to be older
      // still, so the walk can end here.
      break;
    }
  }
}

void TRVProductList::SetAllChecked(bool value) {
  TWriteLock lock(Sync());
  // Set in place, not on copies, so holders of an entry see the new mark; no change stamp is
  // drawn.
  for (auto& entry : Items()) entry->Checked = value;
}

// Adds to what the list already holds, and includes entries marked deleted.
void TRVProductList::FillModelDashList(TRVModelDashList& list) const {
  TReadLock lock(Sync());
  for (const auto& entry : Items()) list.Add(entry->ModelNumber, entry->DashCode);
}

// Holds the write lock until EndUpdate, so each call needs its matching EndUpdate.
void TRVProductList::BeginUpdate() { Sync().BeginWrite(); }

void TRVProductList::EndUpdate() {
  Sync().EndWrite();
  // The sort comes after this hold of the lock has ended.
  SortByModelDash();
}

// The entries are gathered in memory first, because the compression works on the finished block.
void TRVProductList::SaveToStream(TStream& stream) const {
  TMemoryStream buffer;
  SaveStampedItems(buffer, [](TStream& out, const TRVProduct& entry) { entry.SaveToStream(out); });
  QuickCompressStream(buffer, stream, true, kQuickCompressDefaultMinimum);
}

void TRVProductList::LoadFromStream(TStream& stream) {
  // The old entries go before reading starts, so a failed load does not bring them back.
  Clear();
  TMemoryStream buffer;
  QuickDecompressStream(stream, buffer);
  // Decompressing has just written the buffer; reading has to start again from its beginning.
  buffer.SetPosition(0);
  LoadStampedItems(buffer, kMinEntryBytes, [](TStream& in, TRVProduct& entry) { entry.LoadFromStream(in); });
}

// ---- TRVProductListSearcher --------------------------------------------------

void TRVProductListSearcher::Rebuild(const TRVProductList* list) {
  tree_.clear();
  if (!list) return;
  for (const auto& entry : list->Snapshot()) tree_.emplace(std::make_pair(entry->ModelNumber, entry->DashCode), entry);
}

std::shared_ptr<TRVProduct> TRVProductListSearcher::Find(const std::string& modelNumber,
                                                         const std::string& dashCode) const {
  // The texts are looked up untrimmed, unlike in TRVProductList::Find, and the list's lock is not
  // needed.
  const auto it = tree_.find(std::make_pair(modelNumber, dashCode));
  return it == tree_.end() ? nullptr : it->second;
}

}  // namespace rv
