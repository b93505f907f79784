#include "core/base/ReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace rv {
namespace {

using namespace std::chrono_literals;

// Runs f on another thread and waits for it at most limit.  A lock that
// blocks its own holder would hang the test; this ends it instead.
bool FinishesWithin(std::chrono::milliseconds limit, std::function<void()> f) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread([f = std::move(f), done] {
    f();
    done->set_value();
  }).detach();
  if (finished.wait_for(limit) == std::future_status::ready) return true;
  std::fprintf(stderr, "deadlock: the locked work did not finish\n");
  std::abort();
}

// Waits until cond holds, at most a few seconds.
bool Eventually(const std::function<bool()>& cond) {
  for (int i = 0; i < 500; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return cond();
}

TEST(ReadWriteLock, TheHolderTakesItAgainInEveryCombination) {
  TRVReadWriteLock lock;
  EXPECT_TRUE(FinishesWithin(5s, [&] {
    lock.BeginRead();
    lock.BeginRead();  // read in read
    EXPECT_EQ(lock.ReadDepth(), 2);
    EXPECT_TRUE(lock.BeginWrite());  // write in read
    EXPECT_TRUE(lock.IsWriter());
    EXPECT_EQ(lock.ReadDepth(), 2);  // the read holds are back
    lock.BeginWrite();               // write in write
    lock.BeginRead();                // read in write
    lock.EndRead();
    lock.EndWrite();
    lock.EndWrite();
    EXPECT_FALSE(lock.IsWriter());
    lock.EndRead();
    lock.EndRead();
    EXPECT_EQ(lock.ReadDepth(), 0);
  }));
  // Fully released: another thread can write.
  EXPECT_TRUE(FinishesWithin(5s, [&] { TWriteLock w(lock); }));
}

// A thread counts its holds of each lock apart: giving one lock back in
// any order leaves its holds of the others as they were.
TEST(ReadWriteLock, HoldsOfSeveralLocksAreCountedApart) {
  TRVReadWriteLock a, b, c;
  a.BeginRead();
  b.BeginRead();
  b.BeginRead();
  c.BeginRead();
  b.EndRead();
  b.EndRead();  // the middle one first
  EXPECT_EQ(a.ReadDepth(), 1);
  EXPECT_EQ(b.ReadDepth(), 0);
  EXPECT_EQ(c.ReadDepth(), 1);
  EXPECT_THROW(b.EndRead(), std::logic_error);
  // b is free for a writer while a and c are still read.
  EXPECT_TRUE(FinishesWithin(5s, [&] { TWriteLock w(b); }));
  a.EndRead();
  EXPECT_EQ(c.ReadDepth(), 1);
  c.EndRead();
  EXPECT_TRUE(FinishesWithin(5s, [&] {
    TWriteLock wa(a);
    TWriteLock wc(c);
  }));

  // More locks than a thread keeps room for in place.
  std::vector<std::unique_ptr<TRVReadWriteLock>> many;
  for (int i = 0; i < 80; ++i) many.push_back(std::make_unique<TRVReadWriteLock>());
  for (int i = 0; i < 80; ++i)
    for (int d = 0; d <= i % 3; ++d) many[i]->BeginRead();
  for (int i = 0; i < 80; i += 2)
    for (int d = 0; d <= i % 3; ++d) many[i]->EndRead();
  for (int i = 0; i < 80; ++i) EXPECT_EQ(many[i]->ReadDepth(), i % 2 ? i % 3 + 1 : 0) << i;
  for (int i = 79; i > 0; i -= 2)
    for (int d = 0; d <= i % 3; ++d) many[i]->EndRead();
  for (auto& lock : many) EXPECT_EQ(lock->ReadDepth(), 0);
}

TEST(ReadWriteLock, MisuseIsRefused) {
  TRVReadWriteLock lock;
  EXPECT_THROW(lock.EndRead(), std::logic_error);
  EXPECT_THROW(lock.EndWrite(), std::logic_error);
  lock.BeginWrite();
  std::thread other([&] { EXPECT_THROW(lock.EndWrite(), std::logic_error); });
  other.join();
  lock.EndWrite();
}

TEST(ReadWriteLock, WritersExcludeEveryoneAndReadersShare) {
  TRVReadWriteLock lock;
  long a = 0, b = 0;  // written together under the write lock
  std::atomic<bool> tornRead{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < 4; ++w)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        TWriteLock hold(lock);
        ++a;
        ++b;
      }
    });
  for (int r = 0; r < 4; ++r)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        TReadLock hold(lock);
        if (a != b) tornRead = true;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(a, 8000);
  EXPECT_EQ(b, 8000);
  EXPECT_FALSE(tornRead);

  // Two readers hold the lock at the same time.
  TReadLock first(lock);
  EXPECT_TRUE(FinishesWithin(5s, [&] { TReadLock second(lock); }));
}

TEST(ReadWriteLock, AWaitingWriterIsNotStarvedByOverlappingReaders) {
  TRVReadWriteLock lock;
  std::atomic<bool> stop{false}, writerDone{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&] {
      // Overlapping holds: without writer preference the lock is never free.
      while (!stop) {
        TReadLock hold(lock);
        std::this_thread::sleep_for(1ms);
      }
    });
  std::this_thread::sleep_for(20ms);
  std::thread writer([&] {
    TWriteLock hold(lock);
    writerDone = true;
  });
  const bool gotIt = Eventually([&] { return writerDone.load(); });
  stop = true;
  writer.join();
  for (auto& t : readers) t.join();
  EXPECT_TRUE(gotIt) << "the writer waited until the readers stopped";
}

TEST(ReadWriteLock, AReaderReentersWhileAWriterWaitsButNewReadersQueue) {
  TRVReadWriteLock lock;
  std::atomic<int> step{0};
  std::atomic<bool> writerIn{false}, lateReaderIn{false}, lateReaderSawWriter{false};

  lock.BeginRead();
  std::thread writer([&] {
    TWriteLock hold(lock);
    writerIn = true;
    std::this_thread::sleep_for(20ms);
  });
  EXPECT_TRUE(Eventually([&] { return lock.WriterWaiting(); }));
  std::thread lateReader([&] {
    TReadLock hold(lock);
    lateReaderSawWriter = writerIn.load();
    lateReaderIn = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(writerIn);
  EXPECT_FALSE(lateReaderIn) << "a new reader overtook the waiting writer";

  // The holder reads again although a writer waits (a hang here is the
  // deadlock this rule prevents).
  lock.BeginRead();
  step = 1;
  lock.EndRead();
  lock.EndRead();

  writer.join();
  lateReader.join();
  EXPECT_EQ(step, 1);
  EXPECT_TRUE(writerIn);
  EXPECT_TRUE(lateReaderSawWriter) << "the late reader went before the writer";
}

TEST(ReadWriteLock, TwoReadersThatBothAskToWriteDoNotDeadlock) {
  TRVReadWriteLock lock;
  std::atomic<int> reading{0};
  std::atomic<int> undisturbed{0};
  auto upgrader = [&] {
    lock.BeginRead();
    ++reading;
    while (reading < 2) std::this_thread::yield();  // both hold the read lock
    if (lock.BeginWrite()) ++undisturbed;
    lock.EndWrite();
    lock.EndRead();
  };
  EXPECT_TRUE(FinishesWithin(5s, [&] {
    std::thread a(upgrader), b(upgrader);
    a.join();
    b.join();
  }));
  // The second writer learns that the first wrote in between.
  EXPECT_EQ(undisturbed, 1);
}

}  // namespace
}  // namespace rv
