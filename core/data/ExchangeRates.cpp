/*
 * Keeps currency pairs in a locked list where a new rate replaces the shared entry instead of
 * editing it. SetRate finds or appends a pair and leaves replacement to SetRateAt, while Merge
 * feeds another list through SetRate and then takes over its time stamp.
 */
#include "core/data/ExchangeRates.h"

#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {
// Two of the shortest packed strings and the rate.
constexpr std::size_t kMinRateBytes = 1 + 1 + 8;
}  // namespace

// The caller must already hold the lock, since the scan takes none itself.
int TRVExchangeRateList::IndexOfLocked(const std::string& fromCurrency, const std::string& toCurrency) const {
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i]->FromCurrency, fromCurrency) && SameText(items[i]->ToCurrency, toCurrency))
      return static_cast<int>(i);
  return -1;
}

int TRVExchangeRateList::IndexOf(const std::string& fromCurrency, const std::string& toCurrency) const {
  TReadLock lock(Sync());
  return IndexOfLocked(fromCurrency, toCurrency);
}

int TRVExchangeRateList::SetRate(const std::string& fromCurrency, const std::string& toCurrency, double rate) {
  // Held over both search and append, so two threads cannot add the same pair twice. SetRateAt
  // locks again on the replace path, so the write lock must allow re-entry by its holder.
  TWriteLock lock(Sync());
  int index = IndexOfLocked(fromCurrency, toCurrency);
  if (index < 0) {
    Items().push_back(std::make_shared<TRVExchangeRate>(TRVExchangeRate{fromCurrency, toCurrency, rate}));
    index = static_cast<int>(Items().size()) - 1;
    timeStamp_ = Norv_NextChangeStampUTC();
  } else {
    SetRateAt(index, rate);
  }
  return index;
}

void TRVExchangeRateList::SetRateAt(int index, double rate) {
  TWriteLock lock(Sync());
  CheckListIndex(index, Items().size());
  // A fresh entry, so that one a reader already holds does not change under it.
  auto& item = Items()[static_cast<std::size_t>(index)];
  auto changed = std::make_shared<TRVExchangeRate>(*item);
  changed->Rate = rate;
  item = std::move(changed);
  timeStamp_ = Norv_NextChangeStampUTC();
}

void TRVExchangeRateList::Merge(const TRVExchangeRateList& other) {
  if (&other == this) return;
  // Stamp and entries are taken before this list is locked, so the source is not read while this
  // list's lock is held. With the stamp read first, a change in between leaves newer rates under
  // an older stamp, not the reverse.
  const TDateTime stamp = other.TimeStamp();
  const auto source = other.Snapshot();
  TWriteLock lock(Sync());
  for (const auto& rate : source) SetRate(rate->FromCurrency, rate->ToCurrency, rate->Rate);
  // Set last, because each SetRate above stamps the list with the current time.
  timeStamp_ = stamp;
}

void TRVExchangeRateList::LoadFromStream(TStream& stream) {
  LoadStampedItems(stream, kMinRateBytes, [](TStream& in, TRVExchangeRate& rate) {
    rate.FromCurrency = Norv_ReadPackedStr(in);
    rate.ToCurrency = Norv_ReadPackedStr(in);
    rate.Rate = in.ReadDouble();
  });
}

void TRVExchangeRateList::SaveToStream(TStream& stream) const {
  SaveStampedItems(stream, [](TStream& out, const TRVExchangeRate& rate) {
    Norv_WritePackedStr(rate.FromCurrency, out);
    Norv_WritePackedStr(rate.ToCurrency, out);
    out.WriteDouble(rate.Rate);
  });
}

}  // namespace rv
