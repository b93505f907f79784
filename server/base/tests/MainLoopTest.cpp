#include "server/base/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rv {
namespace {

using namespace std::chrono_literals;

// Work shorter than the callers' wait before they sleep, about as long and
// far longer: each caller returns only once its work has run, on the main
// thread, whether it waited awake or asleep.
TEST(MainLoopTest, SynchronizeReturnsOnceTheWorkRanOnTheMainThread) {
  for (const auto work : {0us, 40us, 3000us}) {
    SCOPED_TRACE(work.count());
    TRVMainLoop loop;
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int kThreads = 4, kCalls = 25;
    int ran = 0;  // only touched on the main thread
    std::atomic<int> wrong{0}, finished{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
      callers.emplace_back([&] {
        for (int c = 0; c < kCalls; ++c) {
          int seen = -1;
          loop.Synchronize([&] {
            if (std::this_thread::get_id() != mainThread) ++wrong;
            std::this_thread::sleep_for(work);
            seen = ++ran;
          });
          if (seen <= 0) ++wrong;  // returned before its work had run
        }
        ++finished;
      });
    }
    loop.ServeUntil([&] { return finished.load() == kThreads; });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(ran, kThreads * kCalls);
    EXPECT_EQ(wrong.load(), 0);
  }
}

TEST(MainLoopTest, WhatTheWorkRaisesIsRaisedToTheCallerAndQuitRefusesTheRest) {
  TRVMainLoop loop;
  std::atomic<int> phase{0};
  std::atomic<bool> go{false};
  std::thread caller([&] {
    EXPECT_THROW(loop.Synchronize([] { throw std::logic_error("no"); }), std::logic_error);
    phase = 1;
    while (!go) std::this_thread::yield();
    // Waits, asleep, until the main thread quits instead of running it.
    EXPECT_THROW(loop.Synchronize([] { ADD_FAILURE() << "ran after Quit"; }), std::runtime_error);
    phase = 2;
  });
  loop.ServeUntil([&] { return phase.load() == 1; });
  go = true;
  std::this_thread::sleep_for(20ms);
  loop.Quit();
  caller.join();
  EXPECT_EQ(phase.load(), 2);
}

}  // namespace
}  // namespace rv
