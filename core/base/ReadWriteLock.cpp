#include "core/base/ReadWriteLock.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/check/Invariant.h"

namespace rv {
namespace {

// One thread's read holds of one lock.  A thread holds few locks at once,
// so its holds are a short list searched from the end (the latest first).
struct TReadHold {
  std::uint64_t Lock;
  int Depth;
};

std::vector<TReadHold>& Holds() {
  thread_local std::vector<TReadHold> holds;
  return holds;
}

TReadHold* FindHold(std::uint64_t lock) {
  auto& holds = Holds();
  for (auto it = holds.rbegin(); it != holds.rend(); ++it)
    if (it->Lock == lock) return &*it;
  return nullptr;
}

void DropHold(TReadHold* hold) {
  auto& holds = Holds();
  RV_ASSERT(hold >= holds.data() && hold < holds.data() + holds.size());
  *hold = holds.back();
  holds.pop_back();
}

std::uint64_t NextLockID() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

TRVReadWriteLock::TRVReadWriteLock() : id_(NextLockID()) {}

bool TRVReadWriteLock::TryEnterAsReader() {
  std::uint64_t s = state_.load(std::memory_order_relaxed);
  while ((s & (kWriterBit | kWaitingMask)) == 0)
    if (state_.compare_exchange_weak(s, s + kReaderUnit, std::memory_order_acquire, std::memory_order_relaxed))
      return true;
  return false;
}

void TRVReadWriteLock::LeaveAsReader() {
  const std::uint64_t s = state_.fetch_sub(kReaderUnit, std::memory_order_release) - kReaderUnit;
  RV_ASSERT((s & kReaderMask) != kReaderMask);  // not below zero
  if ((s & kReaderMask) == 0 && (s & kWaitingMask) != 0) WakeWaiters();
}

// A waiter checks the state under the mutex before it sleeps: taking the
// mutex after the change means it either sees the change or is asleep and
// hears the notification.
void TRVReadWriteLock::WakeWaiters() {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

void TRVReadWriteLock::BeginRead() {
  if (TReadHold* hold = FindHold(id_)) {  // re-entry never waits, or a waiting
    ++hold->Depth;                        // writer would deadlock against this thread
    return;
  }
  Holds().reserve(Holds().size() + 1);  // nothing to undo once the lock is taken
  if (writer_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    state_.fetch_add(kReaderUnit, std::memory_order_relaxed);
  } else if (!TryEnterAsReader()) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return TryEnterAsReader(); });
  }
  Holds().push_back({id_, 1});
}

void TRVReadWriteLock::EndRead() {
  TReadHold* hold = FindHold(id_);
  if (!hold) throw std::logic_error("EndRead without BeginRead");
  if (--hold->Depth > 0) return;
  DropHold(hold);
  LeaveAsReader();
}

bool TRVReadWriteLock::BeginWrite() {
  const auto self = std::this_thread::get_id();
  if (writer_.load(std::memory_order_relaxed) == self) {
    ++writeDepth_;
    return true;
  }
  int heldReads = 0;
  if (TReadHold* hold = FindHold(id_)) {
    heldReads = hold->Depth;
    DropHold(hold);
    LeaveAsReader();
  }
  std::unique_lock lock(mutex_);
  const std::uint64_t writesBefore = writes_;
  state_.fetch_add(kWaitingUnit, std::memory_order_relaxed);
  changed_.wait(lock, [this] {
    // Readers cannot enter while a writer waits, and writers take the lock
    // only here, under the mutex: no reader or writer slips in between.
    std::uint64_t s = state_.load(std::memory_order_relaxed);
    while ((s & (kReaderMask | kWriterBit)) == 0)
      if (state_.compare_exchange_weak(s, s - kWaitingUnit + kWriterBit, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return true;
    return false;
  });
  writer_.store(self, std::memory_order_relaxed);
  writeDepth_ = 1;
  ++writes_;
  const bool undisturbed = writes_ == writesBefore + 1;
  lock.unlock();
  if (heldReads) {
    Holds().reserve(Holds().size() + 1);
    state_.fetch_add(kReaderUnit, std::memory_order_relaxed);
    Holds().push_back({id_, heldReads});
  }
  return undisturbed;
}

void TRVReadWriteLock::EndWrite() {
  if (writer_.load(std::memory_order_relaxed) != std::this_thread::get_id())
    throw std::logic_error("EndWrite by a thread that does not write");
  if (--writeDepth_ > 0) return;
  writer_.store(std::thread::id{}, std::memory_order_relaxed);
  state_.fetch_sub(kWriterBit, std::memory_order_release);
  WakeWaiters();
}

bool TRVReadWriteLock::IsWriter() const {
  return writer_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

int TRVReadWriteLock::ReadDepth() const {
  const TReadHold* hold = FindHold(id_);
  return hold ? hold->Depth : 0;
}

bool TRVReadWriteLock::WriterWaiting() const {
  return (state_.load(std::memory_order_relaxed) & kWaitingMask) != 0;
}

}  // namespace rv
