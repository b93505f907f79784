/*
 * Compresses bodies with zlib on one worker thread and returns them in the order they came. Add
 * queues a body and, when more than kDepth are held, blocks until the oldest is done; Finish
 * blocks until the queue is empty. Worker and callers share the deque, next_ and stop_ under
 * lock_, and changed_ carries the signals in both directions.
 */
#include "output/pdf/PdfDeflater.h"

#include <utility>

#include "core/base/Zlib.h"
#include "platform/check/Invariant.h"

namespace rv {

TPDFDeflater::TPDFDeflater() : worker_([this] { Run(); }) {}

TPDFDeflater::~TPDFDeflater() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void TPDFDeflater::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return stop_ || next_ < items_.size(); });
    if (stop_) return;
    // The item stays where it is: only items done are taken out of the
    // front, and a deque keeps its elements in place as it grows.
    TItem& item = items_[next_++];
    const std::string body = std::move(item.Body);
    hold.unlock();
    std::string data;
    std::exception_ptr error;
    try {
      data = ZlibCompress(body);
    } catch (...) {
      error = std::current_exception();
    }
    hold.lock();
    item.Data = std::move(data);
    item.Error = error;
    // Until Done is set TakeOldest cannot remove this item, which keeps the reference good across
    // the unlocked stretch.
    item.Done = true;
    changed_.notify_all();
  }
}

TPDFDeflater::TDone TPDFDeflater::TakeOldest(std::unique_lock<std::mutex>& hold) {
  RV_ASSERT(!items_.empty());
  changed_.wait(hold, [this] { return items_.front().Done; });
  TItem item = std::move(items_.front());
  items_.pop_front();
  RV_ASSERT(next_ > 0);
  // The removed item was already counted in next_, and the indexes behind it shift down: 3 items
  // with next_ at 2 become 2 items with next_ at 1.
  --next_;
  if (item.Error) std::rethrow_exception(item.Error);
  return TDone{item.Number, std::move(item.Data)};
}

std::vector<TPDFDeflater::TDone> TPDFDeflater::Add(std::int32_t n, std::string body) {
  std::unique_lock<std::mutex> hold(lock_);
  items_.push_back(TItem{n, std::move(body), {}, false, nullptr});
  changed_.notify_all();
  std::vector<TDone> due;
  while (items_.size() > kDepth) due.push_back(TakeOldest(hold));
  return due;
}

std::vector<TPDFDeflater::TDone> TPDFDeflater::Finish() {
  std::unique_lock<std::mutex> hold(lock_);
  std::vector<TDone> due;
  while (!items_.empty()) due.push_back(TakeOldest(hold));
  return due;
}

}  // namespace rv
