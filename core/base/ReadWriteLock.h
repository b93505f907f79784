// The read/write lock of the shared lists and the engine: many readers or one
// writer.  It is re-entrant for the thread that holds it:
//   - a reader may take the read lock again, even while a writer waits;
//   - the writer may take the write lock again, and the read lock;
//   - a reader may take the write lock (see BeginWrite).
// A waiting writer is not starved: a thread that holds no lock and asks to
// read waits while a writer waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace rv {

class TRVReadWriteLock {
public:
  TRVReadWriteLock() = default;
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
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::thread::id writer_{};
  int writeDepth_ = 0;
  int waitingWriters_ = 0;
  std::uint64_t writes_ = 0;  // write locks granted so far
  std::unordered_map<std::thread::id, int> readers_;  // read holds per thread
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
