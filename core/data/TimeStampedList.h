// A guarded list stamped with the UTC time of the latest change it reflects,
// so that a client asks for it only when it changed: the base of the
// category, exchange-rate, product and address lists.
#pragma once

#include "core/base/ThreadList.h"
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
  // Only while holding Sync().
  TDateTime timeStamp_ = 0;
};

}  // namespace rv
