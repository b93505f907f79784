// The read/write lock of the shared lists and the engine: many readers or one
// writer.  It is re-entrant for the thread that holds it:
//   - a reader may take the read lock again, even while a writer waits;
//   - the writer may take the write lock again, and the read lock;
//   - a reader may take the write lock (see BeginWrite).
// A waiting writer is not starved: a thread that holds no lock and asks to
// read waits while a writer waits.
//
// Every request reads several of these locks, so a read that meets no
// writer is one atomic update of the lock's state and touches nothing that
// the readers of other threads touch besides it: each thread counts its own
// holds in storage of its own, and only a thread that has to wait takes the
// mutex.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace rv {

class TRVReadWriteLock {
public:
  TRVReadWriteLock();
  TRVReadWriteLock(const TRVReadWriteLock&) = delete;
  TRVReadWriteLock& operator=(const TRVReadWriteLock&) = delete;

  void BeginRead();
  // Raises std::logic_error when the thread holds no read lock.
  void EndRead();

  // Takes the write lock.  A thread that holds read locks gives them up while
  // it waits (so two readers that both ask to write cannot block each other)
  // and has them back once it writes.  Returns false when another thread
  // wrote in between, so what the caller read under its read lock may have
  // changed; true otherwise.
  bool BeginWrite();
  // Raises std::logic_error when the thread is not the writer.
  void EndWrite();

  // For checks and tests.
  bool IsWriter() const;
  int ReadDepth() const;  // this thread's read holds
  bool WriterWaiting() const;

private:
  // The state word: the count of threads that hold the read lock (each
  // counted once, however deep its holds), whether a writer holds it, and
  // how many writers wait for it.
  static constexpr std::uint64_t kReaderUnit = 1;
  static constexpr std::uint64_t kReaderMask = (std::uint64_t{1} << 32) - 1;
  static constexpr std::uint64_t kWriterBit = std::uint64_t{1} << 32;
  static constexpr std::uint64_t kWaitingUnit = std::uint64_t{1} << 33;
  static constexpr std::uint64_t kWaitingMask = ~(kReaderMask | kWriterBit);

  // Adds this thread as a reader when no writer holds or waits for the lock.
  bool TryEnterAsReader();
  // Takes this thread's reader unit back; wakes a waiting writer when it
  // was the last.
  void LeaveAsReader();
  void WakeWaiters();

  // Names the lock in each thread's count of its holds (an address may be
  // used again by a later lock; this never is).
  const std::uint64_t id_;
  std::atomic<std::uint64_t> state_{0};
  std::atomic<std::thread::id> writer_{};
  int writeDepth_ = 0;  // only the writer touches it
  // Guard the waits.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<std::uint64_t> writes_{0};  // write locks granted so far
};

// Scoped holds of a TRVReadWriteLock.
class TReadLock {
public:
  explicit TReadLock(TRVReadWriteLock& lock) : lock_(lock) { lock_.BeginRead(); }
  ~TReadLock() { lock_.EndRead(); }
  TReadLock(const TReadLock&) = delete;
  TReadLock& operator=(const TReadLock&) = delete;

private:
  TRVReadWriteLock& lock_;
};

class TWriteLock {
public:
  explicit TWriteLock(TRVReadWriteLock& lock) : lock_(lock), undisturbed_(lock_.BeginWrite()) {}
  ~TWriteLock() { lock_.EndWrite(); }
  TWriteLock(const TWriteLock&) = delete;
  TWriteLock& operator=(const TWriteLock&) = delete;
  // False when another thread wrote while this one waited to write.
  bool Undisturbed() const { return undisturbed_; }

private:
  TRVReadWriteLock& lock_;
  bool undisturbed_;
};

}  // namespace rv
