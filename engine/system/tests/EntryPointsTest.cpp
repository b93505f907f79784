/*
 * Drives the process-wide entry points both ways, directly through RVSystemCommand and over the C
 * export through CallRVCommand, against handlers the tests register themselves. The tests share
 * the process's one manager and its use count, so TearDown has to clear both before the next test.
 * Handlers are set after InitRVSystem and before a request is sent, since SetHandler asserts that
 * none is inside.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/LocalTransport.h"
#include "engine/system/EntryPoints.h"

namespace rv {
namespace {

using namespace std::chrono_literals;

// Every test starts and ends without an in-process system.
class EntryPointsTest : public ::testing::Test {
protected:
  // Each round gives up one InitRVSystem, so a test that stops early after two of them needs two
  // rounds.
  void TearDown() override {
    while (CurrentSystemManager()) ShutdownRVSystem(true);
  }
};

TEST_F(EntryPointsTest, NothingAnswersBeforeInit) {
  TRVUserID user;
  TMemoryStream request, reply;
  EXPECT_EQ(RVSystemCommand(user, REQUEST_GETVERSION, request, reply), ERROR_DLL_UNINITIALIZED);
  EXPECT_EQ(CallRVCommand(&RVCommand, user, REQUEST_GETVERSION, request, reply), ERROR_DLL_UNINITIALIZED);
  EXPECT_EQ(RVCallsInSystem(), 0);
  EXPECT_EQ(GetCallsInSystem(), 0);
}

TEST_F(EntryPointsTest, InProcessCommandRewindsTheReply) {
  ASSERT_EQ(InitRVSystem(), RESULT_OK);
  CurrentSystemManager()->SetHandler(REQUEST_GETVERSION, [](const TRVUserID& user, TStream& request, TStream& reply) {
    // Writing left the request at position 4; Dispatch rewinds it, so the handler reads the value
    // from the start.
    EXPECT_EQ(request.ReadI32(), 0);
    EXPECT_EQ(user.Address, "127.0.0.1");
    Norv_WritePackedStr("version text", reply);
    return RESULT_OK;
  });
  TRVUserID user;
  user.Address = "127.0.0.1";
  TMemoryStream request, reply;
  request.WriteI32(0);
  EXPECT_EQ(RVSystemCommand(user, REQUEST_GETVERSION, request, reply), RESULT_OK);
  EXPECT_EQ(reply.Position(), 0);
  EXPECT_EQ(Norv_ReadPackedStr(reply), "version text");
  EXPECT_EQ(RVCallsInSystem(), 0);
}

TEST_F(EntryPointsTest, ExportTakesTheCallerRecordAndFillsTheSink) {
  InitRVSystem();
  TRVUserID seen;
  CurrentSystemManager()->SetHandler(REQUEST_SYSTEM_SAVE, [&](const TRVUserID& user, TStream& request, TStream& reply) {
    seen = user;
    reply.CopyFrom(request, 0);
    return RESULT_OK;
  });
  TRVUserID host;
  host.UserName = "RVServer";
  host.Address = "127.0.0.1";
  host.SheetVersion = 5;
  host.MasterVersion = 6;
  host.ClientExeVersion = -1;
  host.ProgressRefinement = 3;
  host.HostCall = true;
  TMemoryStream request(std::string(20000, 's')), reply;
  EXPECT_EQ(CallRVCommand(&RVCommand, host, REQUEST_SYSTEM_SAVE, request, reply), RESULT_OK);
  EXPECT_EQ(reply.Bytes(), request.Bytes());
  EXPECT_EQ(seen.UserName, "RVServer");
  EXPECT_EQ(seen.SheetVersion, 5);
  EXPECT_EQ(seen.MasterVersion, 6);
  EXPECT_EQ(seen.ProgressRefinement, 3);
  EXPECT_TRUE(seen.HostCall);

  host.HostCall = false;  // the same request from a client connection
  EXPECT_EQ(CallRVCommand(&RVCommand, host, REQUEST_SYSTEM_SAVE, request, reply), ERROR_INVALIDREQUEST);

  RVCallerRecord record = ToCallerRecord(host);
  // A size of 10 with no data behind it, then a missing caller: both are refused before the
  // manager runs anything.
  EXPECT_EQ(RVCommand(&record, REQUEST_SYSTEM_SAVE, nullptr, 10, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMS);
  EXPECT_EQ(RVCommand(nullptr, REQUEST_SYSTEM_SAVE, nullptr, 0, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMS);
}

// A running request and a shutdown: the manager waits for it unless forced,
// and a forced shutdown never frees the manager under the request.
TEST_F(EntryPointsTest, ShutdownWaitsForRunningRequestsUnlessForced) {
  for (bool force : {false, true}) {
    InitRVSystem();
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    CurrentSystemManager()->SetHandler(REQUEST_GETSERVERTIME, [&](const TRVUserID&, TStream&, TStream& reply) {
      // Tells the test that the request is counted; a shutdown begun earlier could find nobody
      // inside and return at once.
      entered.set_value();
      released.wait();
      reply.WriteI32(42);
      return RESULT_OK;
    });
    // A thread of its own is needed: a deferred task would run only at get(), and the wait for
    // entered would never end.
    auto request = std::async(std::launch::async, [] {
      TRVUserID user;
      TMemoryStream in, out;
      const int result = RVSystemCommand(user, REQUEST_GETSERVERTIME, in, out);
      return result == RESULT_OK && out.ReadI32() == 42;
    });
    entered.get_future().wait();
    EXPECT_EQ(RVCallsInSystem(), 1);
    auto shutdown = std::async(std::launch::async, [force] { return ShutdownRVSystem(force); });
    // 300 ms outlasts one 250 ms step, so the unforced shutdown normally looks a second time and
    // goes on waiting.
    EXPECT_EQ(shutdown.wait_for(300ms), force ? std::future_status::ready : std::future_status::timeout) << force;
    release.set_value();
    EXPECT_EQ(shutdown.get(), RESULT_OK);
    // After a forced shutdown the request still ends normally, on the reference RVSystemCommand
    // took.
    EXPECT_TRUE(request.get()) << force;
    EXPECT_FALSE(CurrentSystemManager());
    entered = {};
  }
}

TEST_F(EntryPointsTest, SecondInitSharesTheManager) {
  InitRVSystem();
  // Holding first keeps its address from being reused, so equality means the very same manager.
  const auto first = CurrentSystemManager();
  InitRVSystem();
  EXPECT_EQ(CurrentSystemManager(), first);
  ShutdownRVSystem(true);
  EXPECT_EQ(CurrentSystemManager(), first);
  // The use count fell from 2 to 1 above; this call brings the release, though first still holds
  // the object.
  ShutdownRVSystem(true);
  EXPECT_FALSE(CurrentSystemManager());
}

}  // namespace
}  // namespace rv
