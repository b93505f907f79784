/*
 * Drives TRVSystemManager with small handlers installed by request code and checks what
 * ExecuteRequest gives back: the result code, the reply bytes and the trace lines. Most tests set
 * handlers and, where a request needs a right, an access check before they send requests through
 * Execute with a user built by Caller. The locking tests run requests on other threads and hold a
 * handler at a known point, with Gate or a polling wait, so that the overlap they look at really
 * happens. The table test reads RequestInfo directly and needs no manager.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "engine/system/SystemManager.h"
#include "platform/win/TraceSink.h"
#include "platform/win/VersionStamp.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

using namespace std::chrono_literals;

// The version -1 passes the version check even when a client program is staged, so only tests that
// set another version meet that check.
TRVUserID Caller(const std::string& name = "ann", const std::string& address = "10.0.0.1") {
  TRVUserID u;
  u.UserName = name;
  u.Address = address;
  u.SheetName = "Quote";
  u.ClientExeVersion = -1;
  return u;
}

// Collects the trace lines written while it lives.
class TraceLines {
public:
  TraceLines()
      : capture_([this](std::string_view line) {
          // The same mutex guards the copy made in Lines(), so a line arriving during the copy
          // cannot disturb it.
          std::lock_guard guard(mutex_);
          lines_.emplace_back(line);
        }) {}
  std::vector<std::string> Lines() {
    std::lock_guard guard(mutex_);
    return lines_;
  }

private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  // Declared last on purpose: it is built after the mutex and the vector its callback uses and
  // destroyed before them, so the callback has no dead member to touch.
  TTraceCapture capture_;
};

// A handler that signals when it runs and waits until it is released.
class Gate {
public:
  // Good for one run only, since a second set_value on the same promise throws. The returned
  // handler keeps a pointer to this Gate, which must therefore outlive the run.
  TRVSystemManager::THandler Handler(int result = RESULT_OK) {
    return [this, result](const TRVUserID&, TStream&, TStream&) {
      entered_.set_value();
      released_.wait();
      return result;
    };
  }
  // Returns false when the time runs out, so a request that does not reach its handler fails the
  // test instead of hanging it.
  bool WaitEntered(std::chrono::milliseconds d = test::kWaitLimit) {
    return enteredFuture_.wait_for(d) == std::future_status::ready;
  }
  void Release() { releasePromise_.set_value(); }

private:
  std::promise<void> entered_;
  // Initialised from entered_, which must stay declared above it; released_ depends on
  // releasePromise_ in the same way.
  std::future<void> enteredFuture_ = entered_.get_future();
  std::promise<void> releasePromise_;
  std::shared_future<void> released_ = releasePromise_.get_future().share();
};

// Reads the reply as one packed string from its start. A reply with no bytes at all gives
// "<empty>", which keeps it apart from a packed string of length zero, read as "".
int Execute(TRVSystemManager& m, std::uint16_t code, std::string* replyText = nullptr, const TRVUserID& user = Caller()) {
  TMemoryStream request, reply;
  const int result = m.ExecuteRequest(user, code, &request, reply);
  if (replyText) {
    reply.SetPosition(0);
    *replyText = reply.Size() ? Norv_ReadPackedStr(reply) : "<empty>";
  }
  return result;
}

// The body goes out as raw bytes without packing. The lambda owns its copy, so the handler may
// outlive the caller's string.
TRVSystemManager::THandler Answer(int result, std::string body = {}) {
  return [result, body](const TRVUserID&, TStream&, TStream& reply) {
    reply.WriteBuffer(body.data(), body.size());
    return result;
  };
}

TEST(RequestTableTest, LockClassesOfTheCodes) {
  struct Case {
    std::uint16_t code;
    TRVLockClass lock;
  } cases[] = {
      {1005, TRVLockClass::lcExclusive}, {1009, TRVLockClass::lcExclusive}, {1054, TRVLockClass::lcExclusive},
      {1060, TRVLockClass::lcExclusive}, {1064, TRVLockClass::lcExclusive}, {1073, TRVLockClass::lcExclusive},
      {1002, TRVLockClass::lcFree},      {1004, TRVLockClass::lcFree},      {1012, TRVLockClass::lcFree},
      {1070, TRVLockClass::lcFree},      {1088, TRVLockClass::lcFree},      {1119, TRVLockClass::lcFree},
      {1001, TRVLockClass::lcShared},    {1013, TRVLockClass::lcShared},    {1020, TRVLockClass::lcShared},
      {1056, TRVLockClass::lcShared},    {1061, TRVLockClass::lcShared},    {1129, TRVLockClass::lcShared},
      {4000, TRVLockClass::lcShared},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestInfo(c.code).Lock, c.lock) << c.code;
  for (std::uint16_t code : {1072, 1073}) EXPECT_TRUE(RequestInfo(code).HostOnly) << code;
  EXPECT_FALSE(RequestInfo(1088).HostOnly);
  EXPECT_FALSE(RequestInfo(1020).HostOnly);
  // The read-only flag is separate from the lock class and is checked by itself.
  EXPECT_TRUE(RequestInfo(1020).ReadOnly);
  EXPECT_FALSE(RequestInfo(1029).ReadOnly);
  EXPECT_EQ(RequestInfo(REQUEST_LOGON).Right, TRVRequestRight::rrNone);
  EXPECT_EQ(RequestInfo(REQUEST_SETPRODUCTS).Right, TRVRequestRight::rrDatabase);
}

TEST(SystemManagerTest, CodesWithoutAHandlerAnswerInvalidRequest) {
  TRVSystemManager m;
  // By the table test above, 1005 is exclusive, 1119 free and 1020 shared, so the missing handler
  // gives the same answer in each lock class.
  for (std::uint16_t code : {1005, 1119, 1020, 999, 5000}) {
    std::string text;
    EXPECT_EQ(Execute(m, code, &text), ERROR_INVALIDREQUEST) << code;
    EXPECT_EQ(text, "") << code;  // one empty packed string
  }
}

TEST(SystemManagerTest, FailedResultsAndExceptionsRewriteTheReply) {
  TRVSystemManager m;
  m.SetHandler(REQUEST_GETSERVERTIME, Answer(ERROR_CANNOT_FIND_DATABASE, "stale reply bytes"));
  // Leaves four bytes in the reply before it throws. The text expected below can only be read if
  // those bytes are dropped and the error text is written from the start.
  m.SetHandler(REQUEST_GETVERSION, [](const TRVUserID&, TStream&, TStream& reply) -> int {
    reply.WriteI32(7);
    throw std::runtime_error("disk on fire");
  });
  // This result is not RESULT_OK but still counts as a success, so the reply must survive.
  m.SetHandler(REQUEST_LOGON, Answer(RESULT_USER_LOGGEDON, "\x01"));
  std::string text;
  EXPECT_EQ(Execute(m, REQUEST_GETSERVERTIME, &text), ERROR_CANNOT_FIND_DATABASE);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Execute(m, REQUEST_GETVERSION, &text), ERROR_GENERICERROR);
  EXPECT_EQ(text, "1002 - REQUEST_GETVERSION disk on fire");

  // Calls the manager directly because the single byte is compared raw; Execute would try to read
  // it as a packed string.
  TMemoryStream request, reply;
  EXPECT_EQ(m.ExecuteRequest(Caller(), REQUEST_LOGON, &request, reply), RESULT_USER_LOGGEDON);
  EXPECT_EQ(reply.Bytes(), "\x01");  // a success keeps what the handler wrote
}

TEST(SystemManagerTest, EngineRestartBitPassesUnchanged) {
  TRVSystemManager m;
  // RESULT_OK is 2000, so the added bit gives 65536 + 2000 = 67536. The result must come back with
  // the bit still set, while the reply is expected to hold an empty text and not the handler's
  // "ok".
  m.SetHandler(REQUEST_GETSERVERTIME, Answer(RESULT_OK | 0x10000, "ok"));
  std::string text;
  EXPECT_EQ(Execute(m, REQUEST_GETSERVERTIME, &text), 67536);
  EXPECT_EQ(text, "");
}

TEST(SystemManagerTest, EveryRequestIsTracedOnEntryAndExit) {
  TRVSystemManager m;
  m.SetHandler(REQUEST_GETSERVERTIME, Answer(RESULT_OK, "12345678"));
  TraceLines trace;
  TMemoryStream request("abc"), reply;
  m.ExecuteRequest(Caller("ann", "10.0.0.9"), REQUEST_GETSERVERTIME, &request, reply);
  const auto lines = trace.Lines();
  // Stops the test on a wrong count, because the checks below index both lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "S (10.0.0.9) ann 1015 - REQUEST_GETSERVERTIME (Quote) Size: 3");
  // The elapsed time differs from run to run, so only its form is matched. The sizes are fixed: 3
  // for the request "abc" on entry, 8 for the reply "12345678" on exit.
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex(R"(E \(10\.0\.0\.9\) ann 1015 - REQUEST_GETSERVERTIME  2000 - RESULT_OK Time: \d+\.\d{3} ReplySize: 8)")))
      << lines[1];
}

TEST(SystemManagerTest, HostOnlyRequestsNeedTheHostFlag) {
  TRVSystemManager m;
  int ran = 0;
  for (std::uint16_t code : {1072, 1073, 1088})
    m.SetHandler(code, [&](const TRVUserID&, TStream&, TStream&) { return ++ran, RESULT_OK; });
  TRVUserID client = Caller();
  TRVUserID host = Caller("RVServer", "127.0.0.1");
  host.HostCall = true;
  for (std::uint16_t code : {1072, 1073}) {
    EXPECT_EQ(Execute(m, code, nullptr, client), ERROR_INVALIDREQUEST) << code;
    EXPECT_EQ(Execute(m, code, nullptr, host), RESULT_OK) << code;
  }
  // The update users list: the host's call passes, a connection's needs a
  // logged-on caller.
  EXPECT_EQ(Execute(m, 1088, nullptr, client), ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(Execute(m, 1088, nullptr, host), RESULT_OK);
  // Six calls were made, but only the host's three reached a handler; a refused request must not
  // run it.
  EXPECT_EQ(ran, 3);
}

TEST(SystemManagerTest, RequiredRightsComeFromTheTable) {
  TRVSystemManager m;
  m.SetHandler(REQUEST_SETPRODUCTS, Answer(RESULT_OK));
  m.SetHandler(REQUEST_LOGON, Answer(RESULT_OK, std::string(1, '\0')));
  // No engine to ask: only requests that need no right are served.
  EXPECT_EQ(Execute(m, REQUEST_SETPRODUCTS), ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(Execute(m, REQUEST_LOGON), RESULT_OK);

  // Records each question put to the access check, which shows when the manager asks as well as
  // what it asks for.
  std::vector<TRVRequestRight> asked;
  m.SetAccessCheck([&](const TRVUserID& user, std::uint16_t, TRVRequestRight right) {
    asked.push_back(right);
    return user.UserName == "ann" ? RESULT_OK : ERROR_USER_NOTLOGGEDON;
  });
  EXPECT_EQ(Execute(m, REQUEST_SETPRODUCTS, nullptr, Caller("ann")), RESULT_OK);
  EXPECT_EQ(Execute(m, REQUEST_SETPRODUCTS, nullptr, Caller("eve")), ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(Execute(m, REQUEST_LOGON, nullptr, Caller("eve")), RESULT_OK);
  // Three requests but two questions: the logon needs no right, so it is served to "eve" without
  // asking.
  EXPECT_EQ(asked, (std::vector<TRVRequestRight>{TRVRequestRight::rrDatabase, TRVRequestRight::rrDatabase}));
}

TEST(SystemManagerTest, SharedRequestDuringAnExclusiveOneIsRefusedWithTheHolder) {
  TRVSystemManager m;
  Gate create;
  m.SetHandler(REQUEST_CREATEDATABASE, create.Handler());
  m.SetHandler(REQUEST_RETRIEVEPRODUCTS, Answer(RESULT_OK));
  m.SetHandler(REQUEST_LOGON, Answer(RESULT_OK, std::string(1, '\0')));
  // Admits everyone, since without a check the product request would be refused for its right
  // before the lock could matter.
  m.SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });

  // The async policy is required: a deferred call would start only in get(), and WaitEntered would
  // run out of time.
  auto exclusive = std::async(std::launch::async, [&] { return Execute(m, REQUEST_CREATEDATABASE, nullptr, Caller("bob", "10.0.0.2")); });
  // Once the handler has been entered the exclusive lock is held, so the shared request below is
  // certain to meet it.
  ASSERT_TRUE(create.WaitEntered());
  std::string text;
  EXPECT_EQ(Execute(m, REQUEST_RETRIEVEPRODUCTS, &text), ERROR_USER_LOCKED);
  EXPECT_EQ(text, "System locked by bob (10.0.0.2) : 1007 - REQUEST_CREATEDATABASE");
  EXPECT_EQ(Execute(m, REQUEST_LOGON), RESULT_OK);  // free: served at once
  // Must come before get(), which would otherwise wait for a handler that is itself waiting for
  // the release.
  create.Release();
  EXPECT_EQ(exclusive.get(), RESULT_OK);
  EXPECT_EQ(Execute(m, REQUEST_RETRIEVEPRODUCTS), RESULT_OK);
}

TEST(SystemManagerTest, ExclusiveRequestWaitsForRunningSharedOnes) {
  TRVSystemManager m;
  Gate products;
  std::atomic<bool> createRan{false};
  m.SetHandler(REQUEST_RETRIEVEPRODUCTS, products.Handler());
  m.SetHandler(REQUEST_CREATEDATABASE, [&](const TRVUserID&, TStream&, TStream&) { return createRan = true, RESULT_OK; });
  m.SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });

  auto shared = std::async(std::launch::async, [&] { return Execute(m, REQUEST_RETRIEVEPRODUCTS); });
  ASSERT_TRUE(products.WaitEntered());
  auto exclusive = std::async(std::launch::async, [&] { return Execute(m, REQUEST_CREATEDATABASE); });
  // Without this wait, createRan could be false merely because the second thread had not started
  // yet.
  ASSERT_TRUE(test::WaitUntil([&] { return m.ExclusiveWaiting(); }));
  EXPECT_FALSE(createRan);
  // The waiting exclusive request counts as a call too: one running plus one waiting.
  EXPECT_EQ(m.CallCount(), 2);
  products.Release();
  EXPECT_EQ(shared.get(), RESULT_OK);
  EXPECT_EQ(exclusive.get(), RESULT_OK);
  EXPECT_TRUE(createRan);
  EXPECT_EQ(m.CallCount(), 0);
}

TEST(SystemManagerTest, ManySharedRequestsRunTogether) {
  TRVSystemManager m;
  std::atomic<int> inside{0}, most{0};
  m.SetHandler(REQUEST_RETRIEVEPRODUCTS, [&](const TRVUserID&, TStream&, TStream&) {
    const int now = ++inside;
    // Raises the peak to now without losing a higher value from another thread. A failed exchange
    // reloads seen: with now 3 and a peak just raised to 4, seen becomes 4 and the loop ends.
    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
    // Held until a second one is inside with it: run one at a time, they
    // would wait here until the limit.
    test::WaitUntil([&] { return most.load() > 1; });
    --inside;
    return RESULT_OK;
  });
  m.SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });
  std::vector<std::future<int>> runs;
  for (int i = 0; i < 8; ++i) runs.push_back(std::async(std::launch::async, [&] { return Execute(m, REQUEST_RETRIEVEPRODUCTS); }));
  for (auto& r : runs) EXPECT_EQ(r.get(), RESULT_OK);
  EXPECT_GT(most.load(), 1);
}

// Both handlers and an open access check are in place before each test, so a refusal seen through
// RunAs comes from the version check alone.
class VersionCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    m.SetHandler(REQUEST_RETRIEVEPRODUCTS, Answer(RESULT_OK));
    m.SetHandler(REQUEST_GETSERVERTIME, Answer(RESULT_OK));
    m.SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });
  }
  int RunAs(std::int64_t version, std::uint16_t code) {
    TRVUserID u = Caller();
    u.ClientExeVersion = version;
    return Execute(m, code, nullptr, u);
  }
  TRVSystemManager m;
};

TEST_F(VersionCheckTest, NoStagedClientProgramServesEveryVersion) {
  m.SetClientExeVersion(-1);
  for (std::int64_t v : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{0x7FFF000000000000}})
    EXPECT_EQ(RunAs(v, REQUEST_RETRIEVEPRODUCTS), RESULT_OK) << v;
}

TEST_F(VersionCheckTest, StagedClientProgramDecidesOlderAndNewer) {
  // This test program carries the build's version stamp like the client.
  const auto stamp = ReadVersionStamp("/proc/self/exe");
  ASSERT_TRUE(stamp.has_value());
  const auto staged = static_cast<std::int64_t>(stamp->Value());
  // Keeps staged - 1 at 1 or more. With a stamp of 1 the older client below would send 0, which is
  // served like -1 and would not count as old.
  ASSERT_GT(staged, 1);
  m.SetClientExeVersion(staged);

  // A newer client is refused even the server time, which an older one still gets.
  EXPECT_EQ(RunAs(staged + 1, REQUEST_GETSERVERTIME), ERROR_NEWER_CLIENTEXE);
  EXPECT_EQ(RunAs(staged, REQUEST_RETRIEVEPRODUCTS), RESULT_OK);
  // Older clients may not fetch products but are otherwise served.
  EXPECT_EQ(RunAs(staged - 1, REQUEST_RETRIEVEPRODUCTS), ERROR_OLD_CLIENTEXE);
  EXPECT_EQ(RunAs(staged - 1, REQUEST_GETSERVERTIME), RESULT_OK);
  // Both -1 and 0 lie below the staged version, yet neither is treated as an old client.
  EXPECT_EQ(RunAs(-1, REQUEST_RETRIEVEPRODUCTS), RESULT_OK);
  EXPECT_EQ(RunAs(0, REQUEST_RETRIEVEPRODUCTS), RESULT_OK);
}

}  // namespace
}  // namespace rv
