// Products in lists: the light entry TRVProduct that stands for a product in
// lists, trees and selection dialogs, the guarded TRVProductList the engine
// keeps per open database (newest change first) and the client keeps of the
// master database and of the sheet being shown, the model/dash pair with its
// list, and the indexed searcher over a product list.
//
// The status word: the low byte is the quote status (0 none, 1 Locked,
// 2 Quoted, 3 Work In Progress), the high byte the product status (0 active,
// 1 closeout, 2 inactive, 3 delete); stored as high * 256 + low.
//
// Entry form (little-endian; strings are packed strings): ModelNumber,
// DashCode, ProductName, Category, Status int32, LastAuthor, LastRevised
// double, LastQuoted double, BatchNumber, Active byte, NeedMasterReview byte,
// NeedRatesReview byte, HighlightColor int32, BrandName.
// List form: a "QCMP" block (deflated from 16,384 bytes on) holding int32
// count, 8-byte time stamp and the entries in list order.
#pragma once

#include "core/base/Colors.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/data/TimeStampedList.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {

// The colour of a product the database marks (HighlightModelDash "Navy").
inline constexpr TColor kMarkedProductColor = 0x00C0FFFF;

// A low byte above 3 becomes 0; a high byte above 3 becomes 0; the upper 16
// bits go.  Every reader of a stored status passes it through here.
std::uint16_t NormalizeProductStatus(std::int32_t value);
// The word as the integer stored in stdRVStatus.
inline std::int32_t ProductStatusToInteger(std::uint16_t status) { return status; }

// Members of the client's product review set.
inline constexpr std::uint8_t kReviewMissingInfo = 1 << 0;  // shown in red

struct TRVProduct {
  std::string ModelNumber;  // trimmed
  std::string DashCode;     // trimmed, may be empty
  std::string ProductName;  // trimmed
  std::string Category;     // the category's display name, empty for none
  std::int32_t Status = 0;  // the status word; the upper 16 bits stay 0
  std::string LastAuthor;
  TDateTime LastRevised = 0;  // UTC
  std::string BatchNumber;
  TDateTime LastQuoted = 0;
  bool NeedMasterReview = false;
  bool NeedRatesReview = false;
  TColor HighlightColor = clNone;
  std::string BrandName;
  // Filled only by the client while it prepares a multi-product selection.
  std::string CostFOB, CostDomestic, CostInternal;
  std::int32_t DecimalPlacesFloat = 0, DecimalPlacesCurrency = 0;
  bool InList = true;    // on the sheet being shown
  bool InMaster = true;  // in the master database
  bool Checked = false;  // chosen for a multi-product operation
  std::uint8_t ReviewState = 0;  // empty when reviewed
  bool Active = true;    // false once deleted (kept so clients learn of it)
  TDateTime ChangeTime = 0;  // UTC of a change to the entry alone, 0 for none

  TRVProduct() = default;
  // The three texts trimmed; LastRevised the current UTC time.
  TRVProduct(const std::string& modelNumber, const std::string& dashCode, const std::string& productName);

  void Clear() { *this = TRVProduct(); }
  void Assign(const TRVProduct& source) { *this = source; }

  std::uint16_t GetStatus() const { return static_cast<std::uint16_t>(Status); }
  void SetStatus(std::uint16_t status) { Status = status; }
  std::uint8_t GetQuoteStatus() const { return static_cast<std::uint8_t>(Status & 0xFF); }
  void SetQuoteStatus(std::uint8_t value) { Status = (Status & 0xFF00) | value; }
  std::uint8_t GetProductStatus() const { return static_cast<std::uint8_t>((Status >> 8) & 0xFF); }
  void SetProductStatus(std::uint8_t value) { Status = (value << 8) | (Status & 0xFF); }

  void SaveToStream(TStream& stream) const;
  // Fields outside the entry form get their cleared values; the status is
  // normalized.  Lengths are checked against the bytes left (EStreamError).
  void LoadFromStream(TStream& stream);
};

enum TRVProductSortOption : std::uint8_t {
  psSortModel = 0,
  psSortName = 1,
  psSortDate = 2,
  psArrangeCreated = 3,
  psArrangeUncreated = 4,
  psGroupCategory = 5,
  psGroupStatus = 6,
  psGroupUser = 7,
  psGroupBatch = 8,
  psLastChange = 9,
};

// A set of sort options: bit n stands for option n.
struct TRVProductSortOptions {
  std::uint16_t Bits = 0;
  bool Has(TRVProductSortOption option) const { return (Bits >> option) & 1u; }
  void Include(TRVProductSortOption option) { Bits = static_cast<std::uint16_t>(Bits | (1u << option)); }
  void Exclude(TRVProductSortOption option) { Bits = static_cast<std::uint16_t>(Bits & ~(1u << option)); }
  static TRVProductSortOptions Of(std::initializer_list<TRVProductSortOption> options) {
    TRVProductSortOptions set;
    for (auto option : options) set.Include(option);
    return set;
  }
  friend bool operator==(TRVProductSortOptions, TRVProductSortOptions) = default;
};

struct TRVModelDash {
  std::string ModelNumber;
  std::string DashCode;
};

// Model/dash pairs in order (texts stored as given).
// Stream form: int32 count, then per pair the two texts as word strings.
class TRVModelDashList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  int Add(const std::string& modelNumber, const std::string& dashCode);
  // Raises EListError outside the list.
  const TRVModelDash& GetItem(int index) const;
  // The first pair equal to both texts ignoring ASCII case, -1.
  int IndexOf(const std::string& modelNumber, const std::string& dashCode) const;
  // By model number, then dash code, ignoring case.
  void Sort();
  void SaveToStream(TStream& stream) const;
  // Clears, then reads; the count and lengths are checked against the
  // bytes left, and a damaged stream leaves the list as it was.
  void LoadFromStream(TStream& stream);

private:
  std::vector<TRVModelDash> items_;
};

class TRVProductList : public TRVTimeStampedList<TRVProduct> {
public:
  using TProgress = std::function<void(int percent)>;

  TRVProductSortOptions SortOptions() const;
  void SetSortOptions(TRVProductSortOptions options);
  // Reported by AssignChangedSince; set before the list is shared.
  TProgress OnProgress;

  // -2 for a blank model number, -1 when the pair is present; else a new
  // entry (TRVProduct's constructor) at position 0 (answer 0) when the list
  // is kept newest-first, appended (answer its index) otherwise.
  int Add(const std::string& modelNumber, const std::string& dashCode, const std::string& productName);
  // As Add, then every given field is set on the new entry (LastRevised as
  // given).
  int AddProduct(const std::string& modelNumber, const std::string& dashCode, const std::string& productName,
                 const std::string& category, const std::string& lastAuthor, const std::string& batchNumber,
                 std::uint16_t status, TDateTime lastRevised, TDateTime lastQuoted, bool needMasterReview,
                 bool needRatesReview, TColor highlightColor, const std::string& brandName);
  // Appends a copy of the entry; its index.
  int AddCopy(const TRVProduct& product);
  // Reflects a saved product: a new entry when absent (true); else the entry
  // moves to position 0, becomes active, and takes every differing field;
  // true when one of them differed.
  bool AddOrUpdate(const std::string& modelNumber, const std::string& dashCode, const std::string& productName,
                   const std::string& category, const std::string& lastAuthor, const std::string& batchNumber,
                   std::uint16_t status, TDateTime lastRevised, TDateTime lastQuoted, bool needMasterReview,
                   bool needRatesReview, TColor highlightColor, const std::string& brandName);
  bool UpdateFrom(const TRVProduct& product);
  // The same as AddOrUpdate of each update in turn (true when any of them
  // was), with the list reordered once at the end rather than once per
  // product: a save of many products reflects them in linear time.
  struct TUpdate {
    std::string ModelNumber, DashCode, ProductName, Category, LastAuthor, BatchNumber;
    std::uint16_t Status = 0;
    TDateTime LastRevised = 0, LastQuoted = 0;
    bool NeedMasterReview = false, NeedRatesReview = false;
    TColor HighlightColor = 0;
    std::string BrandName;
  };
  bool AddOrUpdateAll(const std::vector<TUpdate>& updates);
  // -1 when absent; else the entry becomes inactive, revised now (UTC),
  // moves to position 0, the list takes the same time stamp; 0.
  int MarkDeleted(const std::string& modelNumber, const std::string& dashCode);

  // The entry at index; it stays valid after the list changes.  Entries the
  // list changes on its own (AddOrUpdate, MarkDeleted) are replaced by
  // changed copies, so an entry a reader holds does not change under it.
  // Raises EListError outside the list.
  std::shared_ptr<TRVProduct> GetItem(int index) const { return Get(index); }
  // The first entry whose pair equals the trimmed pair ignoring ASCII case,
  // -1.  Looked up in a keyed index kept beside the list, so that a save of
  // many products into a long list does not compare every entry for each
  // of them.  The model number and dash code of an entry in the list are
  // not changed in place (the list replaces the entry).
  int IndexOf(const std::string& modelNumber, const std::string& dashCode) const;
  std::shared_ptr<TRVProduct> Find(const std::string& modelNumber, const std::string& dashCode) const;

  // Becomes the source's entries whose LastRevised or ChangeTime is later
  // than since, with the source's time stamp and sort options.  A
  // newest-first source is read only up to its first older entry.
  void AssignChangedSince(const TRVProductList& source, TDateTime since);
  void SetAllChecked(bool value);
  void FillModelDashList(TRVModelDashList& list) const;

  // Bulk loading: BeginUpdate takes the write lock; EndUpdate gives it back
  // and sorts by model and dash.
  void BeginUpdate();
  void EndUpdate();

  void SortByModelDash();
  void SortByName();
  void SortByDate();
  void SortInListFirst();
  void SortInListLast();
  void SortByCategory();
  void SortByUser();
  // Within one batch, entries follow their order in currentBatch (the
  // client's global batch) when it holds products.
  void SortByBatch(const TRVModelDashList* currentBatch = nullptr);
  void SortByQuoteStatus();
  // Sets the options to [psLastChange]: the later of LastRevised and
  // ChangeTime, newest first.
  void SortByLastChange();

  void SaveToStream(TStream& stream) const;
  // Clears, then reads the list form.  Without the "QCMP" block raises
  // ERVCompressionException; a damaged stream raises EStreamError; the list
  // is then empty.
  void LoadFromStream(TStream& stream);

private:
  static bool TakeUpdate(TRVProduct& entry, const TUpdate& update);
  static void TakeNewFields(TRVProduct& entry, const TUpdate& update);
  // The entry IndexOfLocked finds, nullptr when none, without its index.
  const TRVProduct* EntryLocked(const std::string& modelNumber, const std::string& dashCode) const;
  // The index's slot of one pair: how many entries hold it and, when one
  // does, that entry.  A pair held by several entries is looked up in list
  // order, so the first one wins as it always did.
  struct TKeySlot {
    int Count = 0;
    const TRVProduct* Entry = nullptr;
  };

  int IndexOfLocked(const std::string& modelNumber, const std::string& dashCode) const;
  int InsertNewLocked(std::shared_ptr<TRVProduct> product);
  int InsertLocked(std::size_t position, std::shared_ptr<TRVProduct> product);
  void MoveToTopLocked(int index, std::shared_ptr<TRVProduct> entry);
  // Only while holding keysMutex_: rebuilt when the items changed since it
  // was last in step.
  void KeysInStepLocked() const;
  void SortWith(const std::function<int(const TRVProduct&, const TRVProduct&)>& compare);

  // Guards the index: readers share the list's lock, and the first of them
  // after a change rebuilds it.
  mutable std::mutex keysMutex_;
  mutable std::unordered_map<std::string, TKeySlot> keys_;
  mutable std::uint64_t keysAt_ = ~std::uint64_t{0};

  TRVProductSortOptions sortOptions_ = TRVProductSortOptions::Of({psSortModel});
};

// An ordered index over the entries of one product list, keyed by model
// number then dash code, compared exactly (neither trimmed nor ignoring
// case).  Rebuild it after the list changes.
class TRVProductListSearcher {
public:
  explicit TRVProductListSearcher(const TRVProductList* list = nullptr) { Rebuild(list); }
  void Rebuild(const TRVProductList* list);
  // The entry, or nullptr.  The first entry of a repeated pair wins.
  std::shared_ptr<TRVProduct> Find(const std::string& modelNumber, const std::string& dashCode) const;

private:
  std::map<std::pair<std::string, std::string>, std::shared_ptr<TRVProduct>> tree_;
};

}  // namespace rv
