// Exchange rates between currencies, as quote sheets convert prices with
// them: pairs of currency names with the rate between them, guarded by a
// read/write lock and stamped with the time of the last change so that a
// client asks the server only for a newer list and merges what it gets.
//
// Stream form (little-endian): int32 count, 8-byte time stamp, then per rate
// the two currency names as packed strings and the rate as an 8-byte double.
#pragma once

#include <memory>
#include <string>

#include "core/data/TimeStampedList.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {

struct TRVExchangeRate {
  std::string FromCurrency;
  std::string ToCurrency;
  double Rate = 1.0;  // 1.0 for a rate read before its value arrives
};

class TRVExchangeRateList : public TRVTimeStampedList<TRVExchangeRate> {
public:
  // Replaces the rate of the pair (both names compared ignoring ASCII case)
  // or appends a new one, stamps the list with the current UTC time and
  // answers the rate's index.
  int SetRate(const std::string& fromCurrency, const std::string& toCurrency, double rate);
  // The index of the ordered pair ((USD, EUR) and (EUR, USD) are two rates),
  // -1.
  int IndexOf(const std::string& fromCurrency, const std::string& toCurrency) const;
  // The rate at index; it stays valid after the list changes.  Raises
  // EListError outside the list.
  std::shared_ptr<TRVExchangeRate> GetItem(int index) const { return Get(index); }
  // Replaces the rate at index and stamps the list; EListError outside it.
  void SetRateAt(int index, double rate);
  // SetRate for each of other's rates in other's order, then other's time
  // stamp.  Other is read under its own read lock.
  void Merge(const TRVExchangeRateList& other);

  // Empties the list, then reads the stream form.  The count is checked
  // against the bytes left; a damaged stream raises EStreamError and leaves
  // the list as it was.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

private:
  int IndexOfLocked(const std::string& fromCurrency, const std::string& toCurrency) const;
};

}  // namespace rv
