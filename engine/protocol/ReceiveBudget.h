// The memory that request bodies being received may take at once, shared by
// every connection of a server.  Each request is bounded by the largest
// Total alone; without a shared bound, many connections each sending part
// of a large body would together take as much memory as they liked.
//
// A request takes its share as its body grows and keeps it until the body
// is given back; one that finds the budget spent waits a while for others
// to give theirs back, and is refused after that.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace rv {

class TRVReceiveBudget {
public:
  // bytes: the budget (0: no budget); wait: how long a request waits for
  // its share before it is refused.
  TRVReceiveBudget(std::int64_t bytes, std::chrono::milliseconds wait);
  TRVReceiveBudget(const TRVReceiveBudget&) = delete;
  TRVReceiveBudget& operator=(const TRVReceiveBudget&) = delete;

  std::int64_t Bytes() const { return bytes_; }
  std::chrono::milliseconds Wait() const { return wait_; }
  std::int64_t InUse() const;

  // Takes count bytes more, waiting while others hold too much; false when
  // they are not free within the wait (at once when count is more than the
  // whole budget).
  bool Take(std::int64_t count);
  // Gives count bytes back; the memory they stood for should be freed
  // already, so that a large give lets the allocator return it too.
  void Give(std::int64_t count);
  // Ends every wait, and refuses every later one at once (a server that
  // shuts down does not wait for room it no longer needs).
  void StopWaits();

private:
  const std::int64_t bytes_;
  const std::chrono::milliseconds wait_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::int64_t inUse_ = 0;
  bool stopped_ = false;
};

// Called after bytes of message memory were freed: once a few megabytes
// have been, the allocator is asked to hand its free memory back to the
// system (glibc otherwise keeps freed blocks below its mmap threshold,
// which grows up to 32 MiB as large blocks are freed).
void ReturnFreedMemory(std::size_t bytes);

// One request's share of a budget (none: nothing is counted).
class TRVBudgetShare {
public:
  TRVBudgetShare() = default;
  ~TRVBudgetShare() { Release(); }
  TRVBudgetShare(const TRVBudgetShare&) = delete;
  TRVBudgetShare& operator=(const TRVBudgetShare&) = delete;

  void Attach(TRVReceiveBudget* budget);
  // Holds total bytes in all from now on; false (holding what it held) when
  // the budget cannot give the difference.
  bool GrowTo(std::int64_t total);
  // Holds no more than total bytes from now on (the memory of the rest is
  // freed).
  void ShrinkTo(std::int64_t total);
  std::int64_t Held() const { return held_; }
  void Release();

private:
  TRVReceiveBudget* budget_ = nullptr;
  std::int64_t held_ = 0;
};

}  // namespace rv
