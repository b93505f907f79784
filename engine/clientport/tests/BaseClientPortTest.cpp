/*
 * Drives TRVBaseClientPort against an engine in the same process, reached through a loopback TCP
 * server, and checks logging on, waiting, resending, reconnecting and error reporting. The
 * fixture's log-on handler adds the caller's InstanceID to a set that its access check consults,
 * so other requests are refused until a log-on succeeds or a test replaces the check. Tests script
 * handlers, send through the port and compare two records: the calls that reached a handler, and
 * the requests the server counted. Where these differ, the engine refused a request before its
 * handler ran.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "LoopbackServer.h"
#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "engine/clientport/BaseClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/system/EntryPoints.h"
#include "platform/win/TraceSink.h"
#include "testsupport/TestClock.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

using namespace std::chrono_literals;
using test::TLoopbackServer;

// Whether a loopback connection to the port has received its server's
// close (a socket of this machine in CLOSE_WAIT towards the port).
bool ClosedByTheServer(int port) {
  // Linux lists its TCP sockets here, one per line. Where the file cannot be opened, the reads
  // fail and the answer is false.
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  // The table gives ports as four upper-case hexadecimal digits behind a colon, so 11000 is looked
  // for as ":2AF8".
  char remote[16];
  std::snprintf(remote, sizeof remote, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state;
    fields >> slot >> local >> peer >> state;
    // Only the port is compared, as the end of the peer field. The size test comes first because
    // the subtraction would wrap around on a shorter field.
    if (peer.size() > 5 && peer.compare(peer.size() - 5, 5, remote) == 0 && state == "08") return true;
  }
  return false;
}

// An in-process engine with scripted handlers behind a loopback server.
class ClientPortTest : public ::testing::Test {
protected:
  // The engine has to be running before its manager can be fetched, and the handlers are in place
  // before the server starts to accept requests.
  void SetUp() override {
    InitRVSystem();
    manager = CurrentSystemManager();
    // Users are told apart by InstanceID and not by name, so the port must send the same
    // InstanceID with its log-on and with later requests.
    manager->SetAccessCheck([this](const TRVUserID& user, std::uint16_t, TRVRequestRight) {
      std::lock_guard guard(mutex);
      return loggedOn.count(user.InstanceID) ? RESULT_OK : ERROR_USER_NOTLOGGEDON;
    });
    // Record reads the whole body and rewinds it, which is why the password can still be read
    // afterwards. A wrong one returns before the caller is remembered and leaves the reply empty.
    manager->SetHandler(REQUEST_LOGON, [this](const TRVUserID& user, TStream& request, TStream& reply) {
      Record(REQUEST_LOGON, user, request);
      if (Norv_ReadPackedStr(request) != "secret") return static_cast<int>(ERROR_INVALIDPASSWORD);
      {
        // The braces end the lock before the reply is written.
        std::lock_guard guard(mutex);
        loggedOn.insert(user.InstanceID);
      }
      // First the administrator flag, then the database names: the two outputs that Logon hands to
      // its caller.
      reply.WriteBool(true);
      Norv_WritePackedStrings({"Main", "Archive"}, reply);
      return static_cast<int>(RESULT_OK);
    });
    server = std::make_unique<TLoopbackServer>();
    port.Port = server->Port();
    // The blanks are there to be trimmed: the first test expects "ann".
    port.SetUserName("  ann  ");
    port.InstanceID = "0123456789ABCDEF0123456789ABCDEF";
    // Counted in milliseconds and kept small, so the tests that really wait between sends stay
    // quick.
    port.RetryDelay = 5;
  }
  // Stops the server first, so no request comes in over it while the engine shuts down, and gives
  // up the manager before the shutdown. A test may have stopped the server already; resetting an
  // empty pointer does nothing.
  void TearDown() override {
    server.reset();
    manager.reset();
    ShutdownRVSystem(true);
  }

  struct TSeen {
    std::uint16_t Code;
    TRVUserID User;
    std::string Body;
  };
  // Copies the rest of the body under the lock and then sets the stream back to its start, because
  // the calling handler may still want to read it.
  void Record(std::uint16_t code, const TRVUserID& user, TStream& request) {
    std::lock_guard guard(mutex);
    seen.push_back({code, user, std::string(request.Remaining(), '\0')});
    request.ReadBuffer(seen.back().Body.data(), seen.back().Body.size());
    request.SetPosition(0);
  }
  // A handler that records its call and answers the next of results (the
  // last one again once they run out).
  void Script(std::uint16_t code, std::vector<int> results, std::string body = "reply") {
    // The handler is stored as a copyable function, so the counter is shared through a pointer and
    // all copies advance the same one. With results {A, B} the calls answer A, B, B and so on. The
    // list must not be empty, since size() - 1 would wrap around.
    manager->SetHandler(code, [this, code, results, body, calls = std::make_shared<std::size_t>(0)](
                                  const TRVUserID& user, TStream& request, TStream& reply) {
      Record(code, user, request);
      const int result = results[std::min(results.size() - 1, (*calls)++)];
      reply.WriteBuffer(body.data(), body.size());
      return result;
    });
  }
  // Counts in the copy that Codes returns. It must not lock the mutex itself, because Codes does
  // so and the mutex is not recursive.
  int Count(std::uint16_t code) {
    const auto codes = Codes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }
  std::vector<std::uint16_t> Codes() {
    std::lock_guard guard(mutex);
    std::vector<std::uint16_t> codes;
    for (const auto& s : seen) codes.push_back(s.Code);
    return codes;
  }
  void LogOn() {
    bool admin = false;
    port.Logon("secret", admin);
  }
  // Returns the engine's result code without raising on a refusal; a test that wants the exception
  // calls CheckResult afterwards. A lost connection or failed connect does raise from here.
  int Send(std::uint16_t code, const std::string& body = "request body") {
    port.BeginRequest(code);
    port.RequestStream().WriteBytes(body);
    port.SendReceive();
    return port.GetResultCode();
  }

  std::shared_ptr<TRVSystemManager> manager;
  std::unique_ptr<TLoopbackServer> server;
  TRVBaseClientPort port;
  // Guards loggedOn and seen, which handlers change while they serve a request.
  std::mutex mutex;
  std::set<std::string> loggedOn;
  std::vector<TSeen> seen;
};

// Follows the caller's details to the handler. The sheet name exceeds 32 bytes and must arrive
// uncut, together with its version.
TEST_F(ClientPortTest, LogsOnOverTcpWithTheCallerInTheExtendedHeader) {
  EXPECT_EQ(port.UserName(), "ann");
  port.SetSheet("A sheet name that is longer than thirty-two bytes", 9);
  port.ClientEXEVersion = -1;
  bool admin = false;
  std::vector<std::string> databases;
  EXPECT_EQ(port.Logon("secret", admin, &databases), RESULT_OK);
  EXPECT_TRUE(admin);
  EXPECT_EQ(databases, (std::vector<std::string>{"Main", "Archive"}));
  EXPECT_TRUE(port.LoggedOn());
  EXPECT_EQ(port.Password(), "secret");
  EXPECT_EQ(port.GetRequestCode(), REQUEST_LOGON);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].User.UserName, "ann");
  EXPECT_EQ(seen[0].User.Address, "127.0.0.1");
  EXPECT_EQ(seen[0].User.InstanceID, port.InstanceID);
  EXPECT_EQ(seen[0].User.SheetName, "A sheet name that is longer than thirty-two bytes");
  EXPECT_EQ(seen[0].User.SheetVersion, 9);
  EXPECT_EQ(port.RequestStream().Size(), 0);  // emptied after every request
}

// Unlike the Send helper, Logon raises on a refusal by itself. ErrorText is empty because the
// handler wrote nothing to the reply.
TEST_F(ClientPortTest, FailedRequestRaisesWithTheReplyText) {
  bool admin = false;
  try {
    port.Logon("wrong", admin);
    FAIL() << "a wrong password logged on";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_INVALIDPASSWORD);
    EXPECT_EQ(e.RequestCode, REQUEST_LOGON);
    EXPECT_EQ(e.Host, "127.0.0.1");
    EXPECT_EQ(e.UserName, "ann");
    EXPECT_EQ(e.ErrorText, "");
  }
  EXPECT_FALSE(port.LoggedOn());
}

// One thread holds the system with an exclusive request while the port keeps sending. The retry
// event frees the system at the third wait, so the fourth send gets through.
TEST_F(ClientPortTest, LockedServerIsRetriedUntilItAnswers) {
  LogOn();
  Script(REQUEST_RETRIEVEPRODUCTS, {RESULT_OK}, "products");
  // Another caller's exclusive request holds the system until the third wait.
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  manager->SetHandler(REQUEST_CREATEDATABASE, [&](const TRVUserID&, TStream&, TStream&) {
    entered.set_value();
    released.wait();
    return static_cast<int>(RESULT_OK);
  });
  // Bob never logs on, so the fixture's check would refuse his request before it could lock
  // anything.
  manager->SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });
  // Calls the engine directly and not through the loopback server, so this request does not add to
  // server->Requests.
  auto exclusive = std::async(std::launch::async, [] {
    TRVUserID bob;
    bob.UserName = "bob";
    bob.Address = "10.0.0.2";
    TMemoryStream request, reply;
    return RVSystemCommand(bob, REQUEST_CREATEDATABASE, request, reply);
  });
  // The first send must find the system locked. Without this wait it could overtake the other
  // thread and succeed at once.
  ASSERT_EQ(entered.get_future().wait_for(test::kWaitLimit), std::future_status::ready);

  std::vector<int> numbers;
  std::vector<std::string> infos;
  port.OnRetry = [&](TRVBaseClientPort&, int request, int, const std::string& info, int number, bool&) {
    EXPECT_EQ(request, REQUEST_RETRIEVEPRODUCTS);
    numbers.push_back(number);
    infos.push_back(info);
    // Releasing alone is not enough: get() waits until the exclusive request has ended, so the
    // next send cannot meet the lock again.
    if (number == 3) {
      release.set_value();
      EXPECT_EQ(exclusive.get(), RESULT_OK);
    }
  };
  std::vector<std::string> trace;
  std::mutex traceMutex;
  // The capture has a mutex of its own because trace lines can come from the other threads too.
  TTraceCapture capture([&](std::string_view line) {
    std::lock_guard guard(traceMutex);
    trace.emplace_back(line);
  });
  EXPECT_EQ(Send(REQUEST_RETRIEVEPRODUCTS, "query"), RESULT_OK);
  port.CheckResult();
  EXPECT_EQ(port.ReplyStream().Bytes(), "products");
  // Three waits numbered from 1, then a last call with -1 that marks the end of retrying.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, -1}));
  EXPECT_EQ(infos[0], "System locked by bob (10.0.0.2) : 1007 - REQUEST_CREATEDATABASE");
  std::lock_guard guard(traceMutex);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "USER_UNLOCKED"), trace.end());
  EXPECT_EQ(Count(REQUEST_RETRIEVEPRODUCTS), 1);  // refused three times before any handler ran
  EXPECT_EQ(server->Requests, 5);                 // log-on and four sends
}

// A suspended server never gives way, so the number of sends shows the bound: the first send, then
// RetryCount + 1 waits with a send after each. With RetryCount 2 that is 4 sends and 3 waits.
TEST_F(ClientPortTest, RetryCountBoundsTheWaits) {
  struct Case {
    unsigned retryCount;
    int sends;
  } cases[] = {{0, 2}, {2, 4}, {10, 12}};
  for (const auto& c : cases) {
    test::TTestClock clock;
    port.RetryClock = &clock;
    server->Suspended = true;
    port.RetryCount = c.retryCount;
    port.RetryDelay = 1000;
    // The server's counter runs on through all cases, so only the difference belongs to this one.
    const int before = server->Requests;
    EXPECT_EQ(Send(REQUEST_GETSERVERTIME), ERROR_SYSTEM_SUSPENDED);
    EXPECT_EQ(server->Requests - before, c.sends) << "RetryCount " << c.retryCount;
    // A wait of the retry delay before every send but the first.
    EXPECT_EQ(clock.Sleeps(), std::vector<std::chrono::milliseconds>(static_cast<std::size_t>(c.sends - 1), 1000ms))
        << "RetryCount " << c.retryCount;
    EXPECT_THROW(port.CheckResult(), ERVServerError);
    // The port outlives this iteration's clock and would otherwise keep a pointer to a destroyed
    // object.
    port.RetryClock = &TWaitClock::System();
  }
}

// Clearing the flag stops further waits but not the send that follows the current one. Stopping at
// wait 2 therefore gives three sends, and the event is called once more with -1.
TEST_F(ClientPortTest, RetryHandlerCanStopTheWaits) {
  server->Suspended = true;
  int calls = 0;
  port.OnRetry = [&](TRVBaseClientPort&, int, int result, const std::string& info, int number, bool& again) {
    ++calls;
    EXPECT_EQ(result, ERROR_SYSTEM_SUSPENDED);
    if (number > 0) {
      EXPECT_EQ(info, "Server has been stopped by System Administrator.");
    }
    if (number == 2) again = false;
  };
  EXPECT_EQ(Send(REQUEST_GETSERVERTIME), ERROR_SYSTEM_SUSPENDED);
  EXPECT_EQ(server->Requests, 3);  // sent again after the wait that stopped retrying
  EXPECT_EQ(calls, 3);             // 1, 2 and -1
}

// A request made from an event of the one inside the port is refused, so
// it cannot overwrite the request being retried; the port is free again
// once that one ends.
TEST_F(ClientPortTest, ARequestInsideAnotherIsRefused) {
  server->Suspended = true;
  int refused = 0;
  port.OnRetry = [&](TRVBaseClientPort&, int request, int, const std::string&, int number, bool& again) {
    EXPECT_EQ(request, REQUEST_GETSERVERTIME);
    // Lets the closing call with -1 pass, so the inner request is tried exactly once.
    if (number != 1) return;
    // The refusal is an exception, caught here inside the event, so it does not disturb the outer
    // request.
    EXPECT_THROW(Send(REQUEST_RETRIEVEPRODUCTS, "inner"), ERVServerError);
    refused += 1;
    EXPECT_EQ(port.GetRequestCode(), REQUEST_GETSERVERTIME);
    again = false;
  };
  EXPECT_EQ(Send(REQUEST_GETSERVERTIME, "outer"), ERROR_SYSTEM_SUSPENDED);
  EXPECT_EQ(refused, 1);
  server->Suspended = false;
  port.OnRetry = nullptr;
  Script(REQUEST_GETSERVERTIME, {RESULT_OK}, "now");
  manager->SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });
  EXPECT_EQ(Send(REQUEST_GETSERVERTIME, "after"), RESULT_OK);
  // The body is neither "outer" nor "inner": nothing of the earlier requests is left in the
  // stream.
  EXPECT_EQ(seen.back().Body, "after");
}

// The test never logs on itself. The first send is refused by the access check, the event supplies
// the password, and the port logs on and repeats the request. Its request code and reply must then
// be those of the original request, not of the log-on in between.
TEST_F(ClientPortTest, ForgottenCallerLogsOnAgainAndRepeatsTheRequest) {
  Script(REQUEST_SETPRODUCTS, {RESULT_OK}, "saved");
  int asked = 0;
  port.OnNotLoggedOn = [&](TRVBaseClientPort&, std::string& password) {
    ++asked;
    password = "secret";
  };
  EXPECT_EQ(Send(REQUEST_SETPRODUCTS, "the products"), RESULT_OK);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Codes(), (std::vector<std::uint16_t>{REQUEST_LOGON, REQUEST_SETPRODUCTS}));
  EXPECT_EQ(seen.back().Body, "the products");
  EXPECT_EQ(port.GetRequestCode(), REQUEST_SETPRODUCTS);
  EXPECT_EQ(port.ReplyStream().Bytes(), "saved");
  EXPECT_TRUE(port.LoggedOn());
}

// Once there is no event, and once the event leaves the password empty. Neither leads to a log-on
// or a second send, so the server counts two requests.
TEST_F(ClientPortTest, NotLoggedOnWithoutAPasswordIsNotRetried) {
  Script(REQUEST_SETPRODUCTS, {RESULT_OK});
  EXPECT_EQ(Send(REQUEST_SETPRODUCTS), ERROR_USER_NOTLOGGEDON);
  port.OnNotLoggedOn = [](TRVBaseClientPort&, std::string&) {};
  EXPECT_EQ(Send(REQUEST_SETPRODUCTS), ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(server->Requests, 2);
  try {
    port.CheckResult();
    FAIL();
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_USER_NOTLOGGEDON);
  }
}

// A request that only reads can be repeated without harm, so the port connects again and resends,
// which makes two connections. The second attempt is the last: two drops in a row raise
// ERROR_REMOTECOMMLOST.
TEST_F(ClientPortTest, DroppedReplyOfAReadingRequestIsSentAgainOnce) {
  LogOn();
  Script(REQUEST_RETRIEVEPRODUCTS, {RESULT_OK}, "rows");
  server->DropBeforeReply = 1;
  EXPECT_EQ(Send(REQUEST_RETRIEVEPRODUCTS), RESULT_OK);
  EXPECT_EQ(port.ReplyStream().Bytes(), "rows");
  EXPECT_EQ(server->Connections, 2);

  server->DropBeforeReply = 2;
  try {
    Send(REQUEST_RETRIEVEPRODUCTS);
    FAIL() << "two drops were survived";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_REMOTECOMMLOST);
  }
}

// The handler has already run when the reply is lost, so a resend would carry out the change
// twice. The port reports the loss, and the handler count stays at 1.
TEST_F(ClientPortTest, DroppedReplyOfAChangingRequestIsReportedNotRepeated) {
  LogOn();
  Script(REQUEST_SETPRODUCTS, {RESULT_OK});
  server->DropBeforeReply = 1;
  try {
    Send(REQUEST_SETPRODUCTS, "once only");
    FAIL() << "the lost reply went unreported";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_REMOTECOMMLOST);
  }
  EXPECT_EQ(Count(REQUEST_SETPRODUCTS), 1);
  EXPECT_EQ(Send(REQUEST_SETPRODUCTS), RESULT_OK);  // the next request connects again
}

// Here the connection is lost between requests. Nothing of the second request has been sent when
// the port notices, so reconnecting is harmless even for a changing request, and each send reaches
// the handler once.
TEST_F(ClientPortTest, ConnectionClosedWhileIdleIsReopenedBeforeSending) {
  LogOn();
  Script(REQUEST_SETPRODUCTS, {RESULT_OK});
  server->CloseAfterReply = 1;
  EXPECT_EQ(Send(REQUEST_SETPRODUCTS), RESULT_OK);
  // The server's close must have reached the client before the next send.
  ASSERT_TRUE(test::WaitUntil([&] { return server->ClosedAfterReply == 1; }));
  // That the server has closed its end does not mean the client's socket knows it yet; sending
  // earlier would test a lost reply instead.
  ASSERT_TRUE(test::WaitUntil([&] { return ClosedByTheServer(server->Port()); }));
  EXPECT_EQ(Send(REQUEST_SETPRODUCTS), RESULT_OK);
  EXPECT_EQ(Count(REQUEST_SETPRODUCTS), 2);
  EXPECT_EQ(server->Connections, 2);
}

TEST_F(ClientPortTest, ConnectFailureIsRemoteConnect) {
  port.Port = server->Port();
  server.reset();  // nobody listens there now
  try {
    port.SetConnected(true);
    FAIL();
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_REMOTECONNECT);
    EXPECT_FALSE(e.ErrorText.empty());
  }
  EXPECT_FALSE(port.Connected());
  // Send tries to connect on its own, so it meets the same failure and raises.
  EXPECT_THROW(Send(REQUEST_GETSERVERTIME), ERVServerError);
}

// The limit covers more than the body: a reply's total is its body plus 6 bytes. The 5000 bytes
// thus fit under 5006 and not under 4000.
TEST_F(ClientPortTest, RepliesAboveTheLimitAreRefused) {
  Script(REQUEST_GETSERVERTIME, {RESULT_OK}, std::string(5000, 'r'));
  manager->SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });
  port.Limits.MaxTotal = 4000;
  try {
    Send(REQUEST_GETSERVERTIME);
    FAIL();
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_REMOTECOMMLOST);
  }
  port.Limits.MaxTotal = 5006;
  EXPECT_EQ(Send(REQUEST_GETSERVERTIME), RESULT_OK);
  EXPECT_EQ(port.ReplyStream().Size(), 5000);
}

TEST_F(ClientPortTest, HostileRequestsCloseTheConnectionWithoutAReply) {
  for (std::int32_t total : {-1, 0x7FFFFFFF, 80}) {
    TRVSocket raw;
    raw.Connect("", "127.0.0.1", server->Port(), "", 2000);
    TRequestHeader h;
    h.Code = REQUEST_GETSERVERTIME;
    std::string bytes = h.Encode();
    // Overwrites the first four bytes of the header, lowest byte first, so 80 is sent as 50 00 00
    // 00 in hexadecimal. The cast to unsigned keeps the shifts of -1 well defined.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<std::uint32_t>(total) >> (8 * i));
    ASSERT_EQ(raw.WriteSome(bytes.data(), bytes.size(), false), bytes.size());
    char c;
    // A read of 0 bytes means that the peer closed the connection, as opposed to a reply or a
    // timeout.
    EXPECT_EQ(raw.ReadSome(&c, 1, 2000), 0) << total;  // closed, no reply
  }
  EXPECT_EQ(server->Refused, 3);
  EXPECT_EQ(server->Requests, 0);
}

// The same request runs once without the server and once over it; the server's count of 0 and then
// 1 tells the two ways apart.
TEST_F(ClientPortTest, LocalModeRunsTheEngineInProcess) {
  port.LocalEngine = LinkedEngine;
  port.SetIsRemote(false);
  Script(REQUEST_GETSERVERTIME, {RESULT_OK}, "now");
  manager->SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return RESULT_OK; });
  int progressEnds = 0;
  // Counts only the calls with no sender and 0 percent, the pair that ends a progress report;
  // exactly one is expected.
  port.OnProgress = [&](TRVBaseClientPort* sender, int pct) { progressEnds += sender == nullptr && pct == 0; };
  EXPECT_EQ(Send(REQUEST_GETSERVERTIME, "in process"), RESULT_OK);
  EXPECT_EQ(port.GetRequestCode(), REQUEST_GETSERVERTIME);
  EXPECT_EQ(port.ReplyStream().Bytes(), "now");
  // The three bytes of "now" plus the 6 that a total adds to the body.
  EXPECT_EQ(port.LastTotal(), 9);
  EXPECT_EQ(seen.back().Body, "in process");
  EXPECT_EQ(seen.back().User.Address, "127.0.0.1");
  EXPECT_EQ(seen.back().User.InstanceID, port.InstanceID);
  EXPECT_EQ(server->Requests, 0);
  EXPECT_EQ(progressEnds, 1);

  // Switching back does not connect yet; the next send does.
  port.SetIsRemote(true);
  EXPECT_TRUE(port.IsRemote());
  EXPECT_FALSE(port.Connected());
  EXPECT_EQ(Send(REQUEST_GETSERVERTIME), RESULT_OK);  // connects first
  EXPECT_EQ(server->Requests, 1);
}

TEST_F(ClientPortTest, LogoffForgetsTheSessionAndDisconnects) {
  LogOn();
  Script(REQUEST_LOGOFF, {RESULT_OK}, "");
  // Gives the port a sheet name, so that its being empty after Logoff proves something.
  port.SetSheet("Quote", 3);
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(port.Logoff(), RESULT_OK);
  EXPECT_FALSE(port.LoggedOn());
  EXPECT_EQ(port.Password(), "");
  EXPECT_EQ(port.SheetName(), "");
  EXPECT_FALSE(port.Connected());
}

}  // namespace
}  // namespace rv
