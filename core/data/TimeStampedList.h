// A guarded list stamped with the UTC time of the latest change it reflects,
// so that a client asks for it only when it changed: the base of the
// category, exchange-rate, product and address lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/ThreadList.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {

template <typename T>
class TRVTimeStampedList : public TRVThreadList<T> {
public:
  // 0 for a new list.
  TDateTime TimeStamp() const {
    TReadLock lock(this->Sync());
    return timeStamp_;
  }
  void SetTimeStamp(TDateTime value) {
    TWriteLock lock(this->Sync());
    timeStamp_ = value;
  }

protected:
  // The stream form the lists share: an int32 count, the double time stamp,
  // then the items as writeItem(stream, item) writes them.
  template <typename WriteItem>
  void SaveStampedItems(TStream& stream, WriteItem writeItem) const {
    TReadLock lock(this->Sync());
    stream.WriteI32(static_cast<std::int32_t>(this->Items().size()));
    stream.WriteDouble(timeStamp_);
    for (const auto& item : this->Items()) writeItem(stream, *item);
  }

  // Reads that form, each item by readItem(stream, item); the count is
  // checked against minItemBytes per item before anything is allocated.
  // The list changes only once every item has been read, so a refused
  // stream leaves it as it was.
  template <typename ReadItem>
  void LoadStampedItems(TStream& stream, std::size_t minItemBytes, ReadItem readItem) {
    const std::int32_t rawCount = stream.ReadI32();
    const TDateTime stamp = stream.ReadDouble();
    const std::size_t count = stream.CheckCount(rawCount, minItemBytes);
    std::vector<typename TRVThreadList<T>::TItem> loaded;
    loaded.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      auto item = std::make_shared<T>();
      readItem(stream, *item);
      loaded.push_back(std::move(item));
    }
    TWriteLock lock(this->Sync());
    this->Items() = std::move(loaded);
    timeStamp_ = stamp;
  }

  // Only while holding Sync().
  TDateTime timeStamp_ = 0;
};

}  // namespace rv
