#include "core/base/ReadWriteLock.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/check/Invariant.h"

namespace rv {
namespace {

// One thread's read holds of one lock.
struct TReadHold {
  std::uint64_t Lock = 0;
  int Depth = 0;
};

// A thread's read holds: a short list (a thread holds few locks at once),
// in place, with room beyond it on the heap only while a thread holds more.
// It has nothing to destroy when its thread ends: a thread-local object
// that has would keep the engine library that holds this code loaded for as
// long as any of the threads that used it lives, so a restarted engine could
// never replace it.
struct TReadHolds {
  static constexpr int kInPlace = 32;
  TReadHold InPlace[kInPlace] = {};
  int Count = 0;                         // in place
  std::vector<TReadHold>* More = nullptr;  // beyond them; freed when empty

  TReadHold* Find(std::uint64_t lock) {
    if (More)
      for (auto it = More->rbegin(); it != More->rend(); ++it)
        if (it->Lock == lock) return &*it;
    for (int i = Count - 1; i >= 0; --i)
      if (InPlace[i].Lock == lock) return &InPlace[i];
    return nullptr;
  }
  // Before a lock is taken, so that nothing is left to undo after it.
  void MakeRoom() {
    if (Count < kInPlace) return;
    if (!More) More = new std::vector<TReadHold>();
    More->reserve(More->size() + 1);
  }
  void Add(TReadHold hold) {
    if (Count < kInPlace) {
      InPlace[Count++] = hold;
      return;
    }
    RV_ASSERT(More && More->size() < More->capacity());
    More->push_back(hold);
  }
  // The last hold takes the dropped one's place.
  void Drop(TReadHold* hold) {
    if (More) {
      *hold = More->back();
      More->pop_back();
      if (More->empty()) {
        delete More;
        More = nullptr;
      }
      return;
    }
    RV_ASSERT(hold >= InPlace && hold < InPlace + Count);
    *hold = InPlace[--Count];
  }
};

constinit thread_local TReadHolds tHolds;

TReadHold* FindHold(std::uint64_t lock) { return tHolds.Find(lock); }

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
  tHolds.MakeRoom();
  if (writer_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    state_.fetch_add(kReaderUnit, std::memory_order_relaxed);
  } else if (!TryEnterAsReader()) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return TryEnterAsReader(); });
  }
  tHolds.Add({id_, 1});
}

void TRVReadWriteLock::EndRead() {
  TReadHold* hold = FindHold(id_);
  if (!hold) throw std::logic_error("EndRead without BeginRead");
  if (--hold->Depth > 0) return;
  tHolds.Drop(hold);
  LeaveAsReader();
}

bool TRVReadWriteLock::BeginWrite() {
  const auto self = std::this_thread::get_id();
  if (writer_.load(std::memory_order_relaxed) == self) {
    ++writeDepth_;
    return true;
  }
  // Taken while this thread still reads, if it does: no one writes then,
  // so a write that comes between its read and its write counts.
  const std::uint64_t writesBefore = writes_.load(std::memory_order_acquire);
  int heldReads = 0;
  if (TReadHold* hold = FindHold(id_)) {
    heldReads = hold->Depth;
    tHolds.Drop(hold);
    LeaveAsReader();
  }
  std::unique_lock lock(mutex_);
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
  const bool undisturbed = writes_.fetch_add(1, std::memory_order_release) == writesBefore;
  lock.unlock();
  if (heldReads) {
    tHolds.MakeRoom();
    state_.fetch_add(kReaderUnit, std::memory_order_relaxed);
    tHolds.Add({id_, heldReads});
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
