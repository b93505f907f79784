/*
 * Counts the bytes held for message bodies against one shared limit, and prompts the allocator to
 * return freed memory. A share asks the budget only for the difference when it grows and gives
 * back only the difference when it shrinks. A request that finds too little room sleeps on a
 * condition variable, which giving back and stopping both wake.
 */
#include "engine/protocol/ReceiveBudget.h"

#include <malloc.h>

#include <atomic>

#include "platform/check/Invariant.h"

namespace rv {
namespace {

// What is worth a walk over the allocator's arenas.
constexpr std::size_t kTrimBytes = std::size_t{4} << 20;

}  // namespace

void ReturnFreedMemory(std::size_t bytes) {
  // Counted across threads: many small frees add up as much as one large.
  static std::atomic<std::size_t> freed{0};
  // fetch_add answers the old value, so bytes is added again: 3 MiB counted plus 1 MiB reaches the
  // 4 MiB mark.
  if (freed.fetch_add(bytes, std::memory_order_relaxed) + bytes < kTrimBytes) return;
  freed.store(0, std::memory_order_relaxed);
  malloc_trim(0);
}

TRVReceiveBudget::TRVReceiveBudget(std::int64_t bytes, std::chrono::milliseconds wait) : bytes_(bytes), wait_(wait) {}

std::int64_t TRVReceiveBudget::InUse() const {
  std::lock_guard guard(mutex_);
  return inUse_;
}

bool TRVReceiveBudget::Take(std::int64_t count) {
  RV_ASSERT(count >= 0);
  if (bytes_ <= 0 || count == 0) return true;
  if (count > bytes_) return false;
  std::unique_lock lock(mutex_);
  // With a budget of 100, a request for 30 waits until at most 70 are in use.
  if (!freed_.wait_for(lock, wait_, [&] { return stopped_ || inUse_ <= bytes_ - count; }) || stopped_) return false;
  inUse_ += count;
  return true;
}

void TRVReceiveBudget::StopWaits() {
  {
    std::lock_guard guard(mutex_);
    stopped_ = true;
  }
  freed_.notify_all();
}

void TRVReceiveBudget::Give(std::int64_t count) {
  RV_ASSERT(count >= 0);
  if (bytes_ <= 0 || count == 0) return;
  {
    std::lock_guard guard(mutex_);
    RV_ASSERT(inUse_ >= count);
    inUse_ -= count;
  }
  // Waiters want different amounts, so all are woken to check again.
  freed_.notify_all();
  ReturnFreedMemory(static_cast<std::size_t>(count));
}

void TRVBudgetShare::Attach(TRVReceiveBudget* budget) {
  // What is held goes back to the old budget before the pointer changes.
  Release();
  budget_ = budget;
}

bool TRVBudgetShare::GrowTo(std::int64_t total) {
  if (total <= held_) return true;
  if (budget_ && !budget_->Take(total - held_)) return false;
  held_ = total;
  return true;
}

void TRVBudgetShare::ShrinkTo(std::int64_t total) {
  if (total >= held_) return;
  if (budget_) budget_->Give(held_ - total);
  held_ = total;
}

void TRVBudgetShare::Release() { ShrinkTo(0); }

}  // namespace rv
